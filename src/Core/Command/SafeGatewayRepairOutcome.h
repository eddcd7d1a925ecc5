/*
 * Carries one of seven endings of a repair together with the values that belong to that ending.
 * The comment beside each kind names the fields that go with it, so look at kind before reading
 * them. Equality compares every field, including those the kind does not use.
 */
#pragma once

#include "SafeGatewayConfigurationStep.h"

#include <QString>
#include <optional>

// How a safe gateway repair ended.
struct SafeGatewayRepairOutcome
{
    enum class Kind {
        Scheduled,                  // dingtalkReady
        Deferred,                   // activeCount
        Coalesced,                  // activeCount
        UpgradeRequired,            // installedVersion, minimum
        ConfigurationFailed,        // step
        SafeRestartFailed,
        RecoveryVerificationFailed,
    };

    // A default-constructed value reads as a failure, so an outcome nobody filled in cannot pass
    // for a scheduled restart.
    Kind kind = Kind::SafeRestartFailed;
    bool dingtalkReady = false;
    qint64 activeCount = 0;
    // None and an empty string stay distinct here.
    std::optional<QString> installedVersion;
    QString minimum;
    SafeGatewayConfigurationStep step = SafeGatewayConfigurationStep::WriteDeferralTimeout;

    static SafeGatewayRepairOutcome scheduled(bool dingtalkReady);
    static SafeGatewayRepairOutcome deferred(qint64 activeCount);
    static SafeGatewayRepairOutcome coalesced(qint64 activeCount);
    static SafeGatewayRepairOutcome upgradeRequired(const std::optional<QString> &installedVersion, const QString &minimum);
    static SafeGatewayRepairOutcome configurationFailed(SafeGatewayConfigurationStep step);
    static SafeGatewayRepairOutcome safeRestartFailed();
    static SafeGatewayRepairOutcome recoveryVerificationFailed();

    // The case name with its values, as written to the service log.
    QString logText() const;

    bool operator==(const SafeGatewayRepairOutcome &) const = default;
};
