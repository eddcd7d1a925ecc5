/*
 * Moves a folder tree by the cheapest way that works: one rename of the whole folder when the
 * target is absent, otherwise entry by entry, recursing into folders. What is already at the
 * target wins, and the paths left behind travel up through the recursion to the caller, which logs
 * them.
 */
#include "Platform/UserDataMigration.h"

#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const PhaseLog migrationLog("UserData");

// exists() follows links and is false for a dangling one, so the link test is needed to count that
// name as taken.
bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool moveFile(const QString &from, const QString &to)
{
    if (QFile::rename(from, to))
        return true;
    // Another file system: a copy that is whole (Qt copies to a temporary
    // file first), then the original goes.
    if (!QFile::copy(from, to))
        return false;
    // If the original cannot be removed, the copy is taken back, so the file stays in one place
    // and is reported as left.
    if (QFile::remove(from))
        return true;
    QFile::remove(to);
    return false;
}

} // namespace

QStringList UserDataMigration::mergeInto(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    if (!source.isDir() || source.isSymLink() || QDir::cleanPath(from) == QDir::cleanPath(to))
        return {};
    if (!isTaken(to)) {
        if (!QDir().mkpath(QFileInfo(to).absolutePath()))
            return {from};
        // A failed rename, for instance across file systems, falls through to the merge below.
        if (QDir().rename(from, to))
            return {};
    }
    if (!QDir().mkpath(to))
        return {from};

    QStringList left;
    // Hidden entries must be listed, or dot files would be neither moved nor reported.
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() && !entry.isSymLink()) {
            // A folder merges only into a folder; where a file or a dangling link has its name, it
            // stays whole as one entry.
            if (!isTaken(target) || QFileInfo(target).isDir())
                left += mergeInto(entry.filePath(), target);
            else
                left += entry.filePath();
        } else if (isTaken(target) || !moveFile(entry.filePath(), target)) {
            left += entry.filePath();
        }
    }
    // rmdir removes only an empty folder, so an entry that appeared meanwhile is not lost.
    if (left.isEmpty())
        QDir().rmdir(from);
    return left;
}

void UserDataMigration::moveLegacyFolders()
{
    const QString legacyDataHome = HomeDirectory::filePath(QStringLiteral(".local/share"));
    const std::pair<QString, QString> folders[] = {
        {QDir(legacyDataHome).filePath(QStringLiteral("Zorvath")), HomeDirectory::appDataDirectory()},
        {QDir(legacyDataHome).filePath(QStringLiteral("Quorvax")), HomeDirectory::quorvaxDataDirectory()},
    };
    for (const auto &[legacy, current] : folders) {
        if (QDir::cleanPath(legacy) == QDir::cleanPath(current) || !QFileInfo(legacy).isDir())
            continue;
        const QStringList left = mergeInto(legacy, current);
        migrationLog.info(QStringLiteral("legacy_folder_moved"),
                          {{QStringLiteral("from"), legacy}, {QStringLiteral("to"), current},
                           {QStringLiteral("left"), QString::number(left.size())}});
        for (const QString &path : left)
            migrationLog.warning(QStringLiteral("legacy_entry_kept"), {{QStringLiteral("path"), path}});
    }
}
