#pragma once

#include "OrvaneCoreUpgradeEligibility.h"

#include <optional>

// Whether the running core may be swapped for the shipped one. Only one
// running version is in scope for an automatic swap.
namespace OrvaneCoreUpgradePolicy {

inline const QString swappableRunningVersion = QStringLiteral("2026.6.10");

// `force` lifts only the gateway-serving condition.
OrvaneCoreUpgradeEligibility eligibility(const std::optional<QString> &runningVersion, const QString &bundledVersion,
                                         bool gatewayServing, bool force);

}
