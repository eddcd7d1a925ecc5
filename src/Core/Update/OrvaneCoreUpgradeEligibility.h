#pragma once

#include <QString>

// The upgrade policy's verdict: go ahead from a running version, or skip
// with a complete sentence for the upgrade log.
struct OrvaneCoreUpgradeEligibility
{
    enum class Kind { Eligible, Skip };

    Kind kind = Kind::Skip;
    QString payload; // the running version, or the reason

    static OrvaneCoreUpgradeEligibility eligible(const QString &runningVersion)
    {
        return {Kind::Eligible, runningVersion};
    }
    static OrvaneCoreUpgradeEligibility skip(const QString &reason) { return {Kind::Skip, reason}; }

    bool isEligible() const { return kind == Kind::Eligible; }
    bool operator==(const OrvaneCoreUpgradeEligibility &) const = default;
};
