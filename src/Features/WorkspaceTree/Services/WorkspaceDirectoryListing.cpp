#include "Features/WorkspaceTree/Services/WorkspaceDirectoryListing.h"

#include "Features/WorkspaceTree/Models/WorkspacePathRules.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

WorkspaceDirectoryListing::WorkspaceDirectoryListing(const WorkspaceTreeSnapshot &snapshot)
    : m_snapshot(snapshot)
{
}

QString WorkspaceDirectoryListing::normalizedSearchText(const QString &searchText)
{
    return searchText.trimmed().toLower();
}

QList<DepthItem> WorkspaceDirectoryListing::rows() const
{
    if (!m_snapshot.query.isEmpty()) {
        QList<DepthItem> results;
        for (const FileItem &item : searchFiles())
            results.append({item, 0});
        return results;
    }
    QList<DepthItem> visible = buildVisibleItems(m_snapshot.rootPath, 0);
    if (!m_snapshot.newItemParent.isEmpty() && m_snapshot.newItemParent == m_snapshot.rootPath)
        visible.append(DepthItem::newItemMarker(m_snapshot.rootPath, 0));
    return visible;
}

QList<FileItem> WorkspaceDirectoryListing::listDirectory(const QString &folder) const
{
    // The iterator's entries carry the type the directory read gave, so only
    // links cost a stat of their own.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QList<FileItem> items;
    while (entries.hasNext()) {
        const QFileInfo info = entries.nextFileInfo();
        const QString name = info.fileName();
        if (m_snapshot.filter.isHiddenItemName(name))
            continue;
        // A broken link, or an entry gone since the listing.
        if (!info.exists())
            continue;
        FileItem item{name, WorkspacePathRules::joined(folder, name), info.isDir()};
        if (m_snapshot.filter.shouldShowItem(item))
            items.append(std::move(item));
    }
    sortItems(items);
    return items;
}

void WorkspaceDirectoryListing::sortItems(QList<FileItem> &items) const
{
    QCollator collator(m_snapshot.locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&collator](const FileItem &a, const FileItem &b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        return collator.compare(a.name, b.name) < 0;
    });
}

QList<DepthItem> WorkspaceDirectoryListing::buildVisibleItems(const QString &folder, int depth) const
{
    QList<DepthItem> visible;
    for (const FileItem &item : listDirectory(folder)) {
        visible.append({item, depth});
        if (!item.isDirectory || !m_snapshot.expandedFolders.contains(item.path))
            continue;
        visible.append(buildVisibleItems(item.path, depth + 1));
        if (m_snapshot.newItemParent == item.path)
            visible.append(DepthItem::newItemMarker(item.path, depth + 1));
    }
    return visible;
}

QList<FileItem> WorkspaceDirectoryListing::searchFiles() const
{
    QList<FileItem> results;
    QSet<QString> walked;
    searchFilesRecursive(m_snapshot.rootPath, 0, results, walked);
    sortItems(results);
    return results;
}

void WorkspaceDirectoryListing::searchFilesRecursive(const QString &folder, int depth, QList<FileItem> &results,
                                                     QSet<QString> &walked) const
{
    if (m_snapshot.searchDepthLimit && depth >= *m_snapshot.searchDepthLimit)
        return;
    // A linked folder that leads back up would be walked without end.
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (walked.contains(resolved))
        return;
    walked.insert(resolved);
    for (const FileItem &item : listDirectory(folder)) {
        if (item.name.toLower().contains(m_snapshot.query))
            results.append(item);
        if (item.isDirectory)
            searchFilesRecursive(item.path, depth + 1, results, walked);
    }
}
