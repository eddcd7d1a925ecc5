#include "HomeDirectory.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString &overridePath()
{
    static QString value;
    return value;
}

// The base folder `variable` names, else `belowHome` in the home; a home
// a test points at keeps every folder below it.
QString baseFolder(const char *variable, const QString &belowHome)
{
    // A relative value is to be ignored, as the base directory rules say.
    const QString fromEnvironment = qEnvironmentVariable(variable);
    if (overridePath().isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return QDir::cleanPath(fromEnvironment);
    return HomeDirectory::filePath(belowHome);
}
}

QString HomeDirectory::path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    const QString fromEnvironment = qEnvironmentVariable("HOME");
    return fromEnvironment.isEmpty() ? QDir::homePath() : QDir::cleanPath(fromEnvironment);
}

QString HomeDirectory::filePath(const QString &relativePath)
{
    return QDir(path()).filePath(relativePath);
}

QString HomeDirectory::orvaneDirectory()
{
    return filePath(QStringLiteral(".orvane"));
}

QString HomeDirectory::orvaneFilePath(const QString &relativePath)
{
    return QDir(orvaneDirectory()).filePath(relativePath);
}

QString HomeDirectory::dataHome()
{
    return baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString HomeDirectory::appDataDirectory()
{
    return QDir(dataHome()).filePath(QStringLiteral("Zorvath"));
}

QString HomeDirectory::quorvaxDataDirectory()
{
    return QDir(dataHome()).filePath(QStringLiteral("Quorvax"));
}

QString HomeDirectory::cacheHome()
{
    return baseFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

QString HomeDirectory::appCacheDirectory()
{
    return QDir(cacheHome()).filePath(QStringLiteral("Zorvath"));
}

QString HomeDirectory::downloadDirectory()
{
    // Qt reads the user's folder list below XDG_CONFIG_HOME and expands $HOME there.
    const QString desktopFolder = overridePath().isEmpty()
                                      ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                                      : QString();
    return desktopFolder.isEmpty() ? filePath(QStringLiteral("Downloads")) : desktopFolder;
}

void HomeDirectory::setOverride(const QString &path)
{
    overridePath() = QDir::cleanPath(path);
}

void HomeDirectory::clearOverride()
{
    overridePath().clear();
}
