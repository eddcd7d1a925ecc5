/*
 * Builds the possible results of a repair and turns them into one line of log text. Each factory
 * sets the kind and just the fields that kind uses, leaving the others at their defaults; logText
 * reads the same fields back, so a new kind needs both a factory and a case there.
 */
#include "SafeGatewayRepairOutcome.h"

namespace {

QString stepName(SafeGatewayConfigurationStep step)
{
    // Without a default case, a compiler that warns about incomplete switches can point out a
    // newly added step. The empty text after the switch is reached only by a value outside the
    // enum.
    switch (step) {
    case SafeGatewayConfigurationStep::WriteDeferralTimeout:
        return QStringLiteral("writeDeferralTimeout");
    case SafeGatewayConfigurationStep::VerifyDeferralTimeout:
        return QStringLiteral("verifyDeferralTimeout");
    case SafeGatewayConfigurationStep::WriteDMScope:
        return QStringLiteral("writeDMScope");
    case SafeGatewayConfigurationStep::VerifyDMScope:
        return QStringLiteral("verifyDMScope");
    }
    return {};
}

} // namespace

SafeGatewayRepairOutcome SafeGatewayRepairOutcome::scheduled(bool dingtalkReady)
{
    SafeGatewayRepairOutcome outcome;
    outcome.kind = Kind::Scheduled;
    // False does not make the repair a failure; it says that the gateway recovered but the channel
    // was not seen ready.
    outcome.dingtalkReady = dingtalkReady;
    return outcome;
}

SafeGatewayRepairOutcome SafeGatewayRepairOutcome::deferred(qint64 activeCount)
{
    SafeGatewayRepairOutcome outcome;
    outcome.kind = Kind::Deferred;
    outcome.activeCount = activeCount;
    return outcome;
}

SafeGatewayRepairOutcome SafeGatewayRepairOutcome::coalesced(qint64 activeCount)
{
    SafeGatewayRepairOutcome outcome;
    outcome.kind = Kind::Coalesced;
    outcome.activeCount = activeCount;
    return outcome;
}

SafeGatewayRepairOutcome SafeGatewayRepairOutcome::upgradeRequired(const std::optional<QString> &installedVersion,
                                                                   const QString &minimum)
{
    SafeGatewayRepairOutcome outcome;
    outcome.kind = Kind::UpgradeRequired;
    // Stays none when no version was found; logText then prints nil.
    outcome.installedVersion = installedVersion;
    outcome.minimum = minimum;
    return outcome;
}

SafeGatewayRepairOutcome SafeGatewayRepairOutcome::configurationFailed(SafeGatewayConfigurationStep step)
{
    SafeGatewayRepairOutcome outcome;
    outcome.kind = Kind::ConfigurationFailed;
    outcome.step = step;
    return outcome;
}

SafeGatewayRepairOutcome SafeGatewayRepairOutcome::safeRestartFailed()
{
    // Sets no kind, so the result depends on the struct's default for kind; changing that default
    // changes what this factory returns.
    return {};
}

SafeGatewayRepairOutcome SafeGatewayRepairOutcome::recoveryVerificationFailed()
{
    SafeGatewayRepairOutcome outcome;
    outcome.kind = Kind::RecoveryVerificationFailed;
    return outcome;
}

QString SafeGatewayRepairOutcome::logText() const
{
    switch (kind) {
    case Kind::Scheduled:
        return QStringLiteral("scheduled(dingtalkReady: %1)").arg(dingtalkReady ? "true" : "false");
    case Kind::Deferred:
        return QStringLiteral("deferred(activeCount: %1)").arg(activeCount);
    case Kind::Coalesced:
        return QStringLiteral("coalesced(activeCount: %1)").arg(activeCount);
    case Kind::UpgradeRequired:
        // Both values go into a single arg call, so a percent sign in the version is not taken for
        // a placeholder. A found version is quoted and the minimum is not: installedVersion:
        // "2026.6.1", minimum: 2026.7.1-2.
        return QStringLiteral("upgradeRequired(installedVersion: %1, minimum: %2)")
            .arg(installedVersion ? QStringLiteral("\"%1\"").arg(*installedVersion) : QStringLiteral("nil"), minimum);
    case Kind::ConfigurationFailed:
        return QStringLiteral("configurationFailed(step: %1)").arg(stepName(step));
    case Kind::SafeRestartFailed:
        return QStringLiteral("safeRestartFailed");
    case Kind::RecoveryVerificationFailed:
        return QStringLiteral("recoveryVerificationFailed");
    }
    return {};
}
