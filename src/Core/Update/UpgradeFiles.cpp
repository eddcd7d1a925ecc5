/*
 * Wraps the file system steps of an upgrade so that failures come back as readable text or false.
 * Moving, removing and naming share one test for a taken path, which also sees dangling links.
 */
#include "UpgradeFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace UpgradeFiles {

bool itemExists(const QString &path)
{
    return QFileInfo::exists(path);
}

bool itemExistsIncludingSymlink(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// The test comes first because rename() silently replaces an existing file. As a plain rename it
// fails between file systems, and the system's reason is put in the message.
std::expected<void, QString> moveItem(const QString &from, const QString &to)
{
    if (itemExistsIncludingSymlink(to))
        return std::unexpected(QStringLiteral("\"%1\" already exists").arg(to));
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return std::unexpected(QStringLiteral("Cannot move \"%1\" to \"%2\": %3")
                                   .arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}

std::expected<void, QString> removeItem(const QString &path)
{
    const QFileInfo info(path);
    // isDir() follows links, so a link to a folder is singled out and removed as a file;
    // removeRecursively() would empty its target.
    const bool removed = (info.isDir() && !info.isSymLink()) ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed || itemExistsIncludingSymlink(path))
        return std::unexpected(QStringLiteral("Cannot remove \"%1\"").arg(path));
    return {};
}

bool makeFolder(const QString &path)
{
    return QDir().mkpath(path);
}

QString freeNameIn(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(name);
    // The counter follows the whole name, extension included: a taken "data.db" gives "data.db-2".
    for (int counter = 2; itemExistsIncludingSymlink(candidate); ++counter)
        candidate = dir.filePath(name + QLatin1Char('-') + QString::number(counter));
    return candidate;
}

QString fileStamp(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate).replace(QLatin1Char(':'), QLatin1Char('-'));
}

} // namespace UpgradeFiles

QString UpgradeFiles::dateDescription(const QDateTime &time)
{
    // The fixed offset holds because the time was converted to UTC first.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}
