#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Finds the core package behind a running gateway from its program
// arguments: each argument is walked upward to the folder that holds the
// core's package.json.
namespace OrvaneRunningCoreLocator {

inline constexpr int maximumWalkedFolders = 8;

// Through the ProgramArguments of the gateway's launch agent property list.
std::optional<QString> packageDirectoryFromLaunchAgent(const QString &homeDir);
std::optional<QString> packageDirectory(const QStringList &programArguments);
// The package's non-empty "version", or none.
std::optional<QString> version(const QString &packageDirectory);

}
