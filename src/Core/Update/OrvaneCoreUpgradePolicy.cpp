/*
 * Decides whether the running core may be swapped, testing version conditions before the state of
 * the gateway. The first condition that fails supplies the logged reason.
 */
#include "OrvaneCoreUpgradePolicy.h"

#include "Core/Install/OrvaneVersionComparator.h"

namespace OrvaneCoreUpgradePolicy {

OrvaneCoreUpgradeEligibility eligibility(const std::optional<QString> &runningVersion, const QString &bundledVersion,
                                         bool gatewayServing, bool force)
{
    if (!runningVersion || runningVersion->isEmpty())
        return OrvaneCoreUpgradeEligibility::skip(
            QStringLiteral("Cannot determine the running Orvane version; skipping rather than swapping blind"));
    const QString &running = *runningVersion;
    // Equal versions count as current: running 2026.6.10 against bundled 2026.6.10 compares as 0
    // and is skipped.
    if (OrvaneVersionComparator::compare(running, bundledVersion) >= 0)
        return OrvaneCoreUpgradeEligibility::skip(QStringLiteral("Orvane core ") + running
                                                  + QStringLiteral(" is already current for bundled ") + bundledVersion);
    // Being older is not enough. With 2026.6.11 bundled, a running 2026.6.9 is skipped here and
    // 2026.6.10 goes on.
    if (OrvaneVersionComparator::compare(running, swappableRunningVersion) != 0)
        return OrvaneCoreUpgradeEligibility::skip(QStringLiteral("Skipping core upgrade: running ") + running
                                                  + QStringLiteral(" is not ") + swappableRunningVersion
                                                  + QStringLiteral("; only that source is in scope for bundled ")
                                                  + bundledVersion);
    // Checked last, so force cannot get past an unknown, current or out-of-scope version.
    if (gatewayServing || force)
        return OrvaneCoreUpgradeEligibility::eligible(running);
    return OrvaneCoreUpgradeEligibility::skip(
        QStringLiteral("Skipping core upgrade: gateway is not serving; wait until idle and healthy"));
}

} // namespace OrvaneCoreUpgradePolicy
