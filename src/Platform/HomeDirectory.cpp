#include "HomeDirectory.h"

#include <QDir>

namespace {
QString &overridePath()
{
    static QString value;
    return value;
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

QString HomeDirectory::appDataDirectory()
{
    return filePath(QStringLiteral(".local/share/Zorvath"));
}

void HomeDirectory::setOverride(const QString &path)
{
    overridePath() = QDir::cleanPath(path);
}

void HomeDirectory::clearOverride()
{
    overridePath().clear();
}
