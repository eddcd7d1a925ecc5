/*
 * Carries the verdict on the core's safe restart together with the version texts to show; the two
 * factories fill the fields that belong to each verdict.
 */
#pragma once

#include <QString>
#include <optional>

// Whether the installed core offers the safe restart.
struct SafeGatewayRepairCapabilityState
{
    enum class Kind { Supported, UpgradeRequired };

    Kind kind = Kind::Supported;
    // May be none for either kind, when no version could be read.
    std::optional<QString> installedVersion;
    QString minimum; // set for UpgradeRequired

    static SafeGatewayRepairCapabilityState supported(const std::optional<QString> &installedVersion)
    {
        return {Kind::Supported, installedVersion, {}};
    }
    static SafeGatewayRepairCapabilityState upgradeRequired(const std::optional<QString> &installedVersion,
                                                            const QString &minimum)
    {
        return {Kind::UpgradeRequired, installedVersion, minimum};
    }

    // Compares the versions too, so two supported states with different versions are unequal.
    bool operator==(const SafeGatewayRepairCapabilityState &) const = default;
};
