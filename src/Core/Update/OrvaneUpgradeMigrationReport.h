#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the legacy-state migration changed, one sentence per change in order.
struct OrvaneUpgradeMigrationReport
{
    QStringList actions;
    std::optional<QString> quarantineDir; // set only when actions is not empty

    bool operator==(const OrvaneUpgradeMigrationReport &) const = default;
};
