#pragma once

#include <QString>
#include <optional>

// The installed core CLI the environment probe found.
struct OrvaneInfo
{
    QString version; // "unknown" when the CLI did not answer
    QString path;
    std::optional<QString> configPath;

    bool operator==(const OrvaneInfo &) const = default;
};
