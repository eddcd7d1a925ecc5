#pragma once

#include <QString>
#include <optional>

// Where one swap put what it replaced. Only `root` ever reaches disk (in the
// in-flight marker); the others are set only for items that were backed up.
struct OrvaneCoreSwapBackup
{
    QString root;
    std::optional<QString> coreDir;
    std::optional<QString> binLink;
    std::optional<QString> configFile;

    bool operator==(const OrvaneCoreSwapBackup &) const = default;
};
