/*
 * Fills a catalog folder from a shipped copy and builds the shell line that later updates it
 * through git. Seeding works on the disk directly, while the sync part only returns text for a
 * caller to run. A seeded folder without .git takes the clone branch on its first sync and is
 * replaced; from then on it is pulled.
 */
#include "Core/Catalog/GitCatalogWorkingCopy.h"

#include "Platform/ShellQuote.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr QFileDevice::Permissions ownerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// QFile::copy carries the source's permissions over, so a read-only shipped file would stay
// read-only: 0444 becomes 0644 here.
bool copyFileWritable(const QString &from, const QString &to)
{
    if (!QFile::copy(from, to))
        return false;
    QFile copy(to);
    return copy.setPermissions(copy.permissions() | ownerReadWrite);
}

bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    // Hidden is needed for dot files. A folder is listed before its contents, so its target exists
    // when its files are copied.
    QDirIterator entries(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString target = QDir(to).filePath(source.relativeFilePath(entry.filePath()));
        const bool copied = entry.isDir() ? QDir().mkpath(target) : copyFileWritable(entry.filePath(), target);
        if (!copied)
            return false;
    }
    return true;
}

} // namespace

namespace GitCatalogWorkingCopy {

bool seedIfMissing(const QString &catalogPath, const QString &shippedCatalogPath)
{
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    if (QFileInfo(catalogPath).exists() || QFileInfo(catalogPath).isSymLink())
        return false;
    if (shippedCatalogPath.isEmpty() || !QFileInfo(shippedCatalogPath).isDir())
        return false;
    if (QDir().mkpath(QFileInfo(catalogPath).absolutePath()) && copyTree(shippedCatalogPath, catalogPath))
        return true;
    // A half-made copy left behind would pass the existence check above next time and never be
    // completed.
    QDir(catalogPath).removeRecursively();
    return false;
}

QString cloneStagingPath(const QString &catalogPath)
{
    // cleanPath drops a trailing slash: "/x/skills/" gives "/x/skills.cloning", not a folder
    // inside the one being replaced.
    return QDir::cleanPath(catalogPath) + QStringLiteral(".cloning");
}

QString syncCommand(const QString &catalogPath, const QString &repositoryUrl, const QString &branch)
{
    const QString catalog = shellQuote(catalogPath);
    const QString parent = shellQuote(QFileInfo(catalogPath).absolutePath());
    const QString staging = shellQuote(cloneStagingPath(catalogPath));
    // A leftover staging folder goes first because git refuses to clone into a non-empty one.
    return QStringLiteral("mkdir -p ") + parent
           + QStringLiteral("; if [ -d ") + catalog + QStringLiteral("/.git ]; then git -C ") + catalog
           + QStringLiteral(" pull --ff-only origin ") + shellQuote(branch)
           + QStringLiteral("; else rm -rf ") + staging
           + QStringLiteral(" && git clone --depth 1 -- ") + shellQuote(repositoryUrl) + QLatin1Char(' ') + staging
           + QStringLiteral(" && rm -rf ") + catalog + QStringLiteral(" && mv ") + staging + QLatin1Char(' ') + catalog
           + QStringLiteral("; fi");
}

} // namespace GitCatalogWorkingCopy
