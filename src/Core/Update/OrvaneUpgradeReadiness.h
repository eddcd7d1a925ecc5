#pragma once

#include <QString>
#include <optional>

class OrvaneUpgradeReadiness
{
public:
    // The installed core's entry point: the package's orvane.mjs when present,
    // else the executable ~/.npm-global/bin/orvane; none otherwise.
    static std::optional<QString> preferredOrvaneInvocationPath(const QString &homeDir);
};
