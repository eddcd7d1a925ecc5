#pragma once

#include <QString>
#include <optional>

// What a check that decided to go ahead is about to do.
struct OrvaneCoreUpgradePlan
{
    std::optional<QString> installedVersion;
    QString targetVersion;
    QString bundleName;

    bool operator==(const OrvaneCoreUpgradePlan &) const = default;
};
