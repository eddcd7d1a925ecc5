#pragma once

#include "SafeGatewayRepairCapabilityState.h"

#include <QString>
#include <optional>

// Reads from "orvane --version" and "orvane gateway restart --help" whether
// the installed core has the safe restart.
class SafeGatewayRepairCapability
{
public:
    static constexpr const char *minimumVersion = "2026.7.1-2";

    static std::optional<QString> extractVersion(const std::optional<QString> &text);
    static SafeGatewayRepairCapabilityState evaluate(const std::optional<QString> &versionOutput,
                                                     const std::optional<QString> &restartHelpOutput);
};
