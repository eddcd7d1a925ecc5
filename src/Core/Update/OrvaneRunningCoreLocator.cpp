/*
 * Finds the folder of the core that the gateway's LaunchAgent starts, and reads its version from
 * package.json. Each program argument is treated as a path, and its parent folders are searched
 * upwards until one holds the core package. The answers come from files on disk, not from the
 * running process.
 */
#include "OrvaneRunningCoreLocator.h"

#include "Core/Command/LaunchAgentPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString coreName = QStringLiteral("orvane");

std::optional<QJsonObject> readPackageJson(const QString &folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("package.json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// Either the package name or the folder name is enough, but the caller must already have read a
// package.json there.
bool marksCorePackage(const QString &folder, const QJsonObject &package)
{
    const QJsonValue name = package.value(QStringLiteral("name"));
    if (name.isString() && name.toString() == coreName)
        return true;
    return QFileInfo(folder).fileName() == coreName;
}

// An argument without an extension counts as a folder itself; a script's
// walk starts at the folder that holds it.
QString walkStart(const QString &argument)
{
    // Relative arguments are resolved against the current directory, and `.` and `..` are folded
    // away so that each step up reaches a real parent.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(argument));
    if (QFileInfo(absolute).suffix().isEmpty())
        return absolute;
    return QFileInfo(absolute).path();
}

std::optional<QString> packageDirectoryWalkingFrom(const QString &argument)
{
    QString folder = walkStart(argument);
    // The limit counts examined folders, including the starting one.
    for (int examined = 0; examined < OrvaneRunningCoreLocator::maximumWalkedFolders; ++examined) {
        if (const std::optional<QJsonObject> package = readPackageJson(folder);
            package && marksCorePackage(folder, *package))
            return folder;
        const QString parent = QFileInfo(folder).path();
        // The root is its own parent, so an unchanged path means the top was reached.
        if (parent == folder)
            return std::nullopt;
        folder = parent;
    }
    return std::nullopt;
}

} // namespace

namespace OrvaneRunningCoreLocator {

std::optional<QString> packageDirectoryFromLaunchAgent(const QString &homeDir)
{
    const QString plistPath = QDir(homeDir).filePath(QStringLiteral("Library/LaunchAgents/ai.orvane.gateway.plist"));
    const std::optional<QStringList> arguments =
        LaunchAgentPlist::read(plistPath).stringArray(QStringLiteral("ProgramArguments"));
    if (!arguments)
        return std::nullopt;
    return packageDirectory(*arguments);
}

std::optional<QString> packageDirectory(const QStringList &programArguments)
{
    // The first match wins. For `/usr/bin/node /opt/orvane/dist/index.js`, the walk from node
    // normally finds nothing, then the script's walk goes from `/opt/orvane/dist` up to
    // `/opt/orvane`.
    for (const QString &argument : programArguments) {
        if (argument.isEmpty())
            continue;
        if (const std::optional<QString> folder = packageDirectoryWalkingFrom(argument))
            return folder;
    }
    return std::nullopt;
}

std::optional<QString> version(const QString &packageDirectory)
{
    const std::optional<QJsonObject> package = readPackageJson(packageDirectory);
    if (!package)
        return std::nullopt;
    const QJsonValue value = package->value(QStringLiteral("version"));
    // An empty version counts as unknown, so callers never receive an empty string.
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace OrvaneRunningCoreLocator
