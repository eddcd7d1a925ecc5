/*
 * Turns a tree snapshot into the rows to draw. rows() takes one of two paths: with a query it
 * walks the folders and returns the matches as a flat list, otherwise it follows the expanded
 * folders recursively. Both read through listDirectory, which filters and sorts, so a folder the
 * filter rejects is neither shown nor entered. The snapshot is held by reference and must outlive
 * this object.
 */
#include "Features/WorkspaceTree/Services/WorkspaceDirectoryListing.h"

#include "Features/WorkspaceTree/Models/WorkspacePathRules.h"
#include "Features/WorkspaceTree/Services/WorkspaceDirectoryReads.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>
#include <vector>

WorkspaceDirectoryListing::WorkspaceDirectoryListing(const WorkspaceTreeSnapshot &snapshot)
    : m_snapshot(snapshot)
    , m_collator(snapshot.locale)
{
    // Digits compare as numbers: "file2" sorts before "file10".
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

QString WorkspaceDirectoryListing::normalizedSearchText(const QString &searchText)
{
    return searchText.trimmed().toLower();
}

QList<DepthItem> WorkspaceDirectoryListing::rows() const
{
    // Made anew for each call, so reads are shared within one result but the next call sees the
    // disk afresh.
    const WorkspaceDirectoryReads::Scope readsOnce;
    if (!m_snapshot.query.isEmpty()) {
        QList<DepthItem> results;
        for (const FileItem &item : searchFiles())
            results.append({item, 0});
        return results;
    }
    QList<DepthItem> visible = buildVisibleItems(m_snapshot.rootPath, 0);
    // The root has no row, so the recursion never places its marker; it goes here, after the
    // root's last entry.
    if (!m_snapshot.newItemParent.isEmpty() && m_snapshot.newItemParent == m_snapshot.rootPath)
        visible.append(DepthItem::newItemMarker(m_snapshot.rootPath, 0));
    return visible;
}

QList<FileItem> WorkspaceDirectoryListing::listDirectory(const QString &folder) const
{
    QList<FileItem> items;
    for (const WorkspaceDirectoryReads::Entry &entry : WorkspaceDirectoryReads::read(folder)) {
        if (m_snapshot.filter.isHiddenItemName(entry.name))
            continue;
        // A broken link, or an entry gone since the listing.
        if (!entry.exists)
            continue;
        FileItem item{entry.name, WorkspacePathRules::joined(folder, entry.name), entry.isDirectory};
        if (m_snapshot.filter.shouldShowItem(item))
            items.append(std::move(item));
    }
    sortItems(items);
    return items;
}

// Each name's collation key is made once, not once per comparison.
void WorkspaceDirectoryListing::sortItems(QList<FileItem> &items) const
{
    struct Keyed
    {
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        keyed.push_back({m_collator.sortKey(items[i].name), i});
    // Folders come first, then names by collation. Names that differ only in case compare equal,
    // and the stable sort leaves them in their incoming order.
    std::stable_sort(keyed.begin(), keyed.end(), [&items](const Keyed &a, const Keyed &b) {
        const bool aIsDirectory = items[a.index].isDirectory;
        if (aIsDirectory != items[b.index].isDirectory)
            return aIsDirectory;
        return a.key.compare(b.key) < 0;
    });
    QList<FileItem> sorted;
    sorted.reserve(items.size());
    for (const Keyed &entry : keyed)
        sorted.append(std::move(items[entry.index]));
    items = std::move(sorted);
}

QList<DepthItem> WorkspaceDirectoryListing::buildVisibleItems(const QString &folder, int depth) const
{
    QList<DepthItem> visible;
    appendVisibleItems(folder, depth, visible);
    return visible;
}

void WorkspaceDirectoryListing::appendVisibleItems(const QString &folder, int depth, QList<DepthItem> &visible) const
{
    for (FileItem &item : listDirectory(folder)) {
        const bool opens = item.isDirectory && m_snapshot.expandedFolders.contains(item.path);
        // Copied before the item is moved into the row, since the path is still needed below.
        const QString path = item.path;
        visible.append({std::move(item), depth});
        if (!opens)
            continue;
        appendVisibleItems(path, depth + 1, visible);
        // The marker follows the folder's whole subtree at its children's level: a folder at depth
        // 1 gets it at depth 2. A collapsed folder gets none.
        if (m_snapshot.newItemParent == path)
            visible.append(DepthItem::newItemMarker(path, depth + 1));
    }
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
    // The root is depth 0: a limit of 2 reads the root and its direct subfolders, so "a/b" can be
    // found and "a/b/c" cannot.
    if (m_snapshot.searchDepthLimit && depth >= *m_snapshot.searchDepthLimit)
        return;
    // A linked folder that leads back up would be walked without end.
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (walked.contains(resolved))
        return;
    walked.insert(resolved);
    for (const FileItem &item : listDirectory(folder)) {
        // Only the name is lower-cased here, so the query must already be in the form
        // normalizedSearchText gives.
        if (item.name.toLower().contains(m_snapshot.query))
            results.append(item);
        if (item.isDirectory)
            searchFilesRecursive(item.path, depth + 1, results, walked);
    }
}
