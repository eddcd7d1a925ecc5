/*
 * Handles tree paths mostly as plain text, so the answers hold for entries that are gone or not
 * yet made. Among the public functions childPath is the exception: it builds the path from the
 * typed name, then asks the disk where the folders above it really lead, climbing with
 * canonicalExistingAncestor to one that exists.
 */
#include "Features/WorkspaceTree/Models/WorkspacePathRules.h"
#include "Platform/TextBoundaries.h"

#include <QDir>
#include <QFileInfo>

namespace WorkspacePathRules {

namespace {

// The nearest folder of `path` that exists, resolved through its links.
QString canonicalExistingAncestor(QString path)
{
    while (!path.isEmpty()) {
        // canonicalFilePath is empty for a path that does not exist, so a new "a/b/c.txt" climbs
        // until a real folder answers.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
        const QString parent = parentPath(path);
        // parentPath returns "/" and slashless text unchanged; without this stop the loop would
        // not end.
        if (parent == path)
            break;
        path = parent;
    }
    return {};
}

} // namespace

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return path;
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isSameOrInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

QString remapped(const QString &path, const QString &from, const QString &to)
{
    if (!isSameOrInside(path, from))
        return path;
    // "/ws/a/x.md" from "/ws/a" to "/ws/b" becomes "/ws/b" plus "/x.md".
    return to + path.mid(from.size());
}

QString relativePath(const QString &path, const QString &root)
{
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

std::optional<QString> childPath(const QString &parent, const QString &name)
{
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return std::nullopt;
    const QString path = joined(parent, parts.join(QLatin1Char('/')));
    const QString resolvedParent = QFileInfo(parent).canonicalFilePath();
    if (resolvedParent.isEmpty())
        return path;
    // The new entry's parent is resolved, not the entry, so an existing link at the end of the
    // path is judged by where it stands.
    const QString reached = canonicalExistingAncestor(parentPath(path));
    if (!isSameOrInside(reached, resolvedParent))
        return std::nullopt;
    return path;
}

} // namespace WorkspacePathRules
