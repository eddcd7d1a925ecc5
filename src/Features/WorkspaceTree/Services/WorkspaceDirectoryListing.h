#pragma once

#include "Features/WorkspaceTree/Models/DepthItem.h"
#include "Features/WorkspaceTree/Models/FileItem.h"
#include "Features/WorkspaceTree/Services/WorkspaceTreeSnapshot.h"

#include <QCollator>
#include <QList>
#include <QSet>
#include <QString>

// Reads a tree from disk: listings, their order, the flattened rows and the
// name search. Pure and thread-safe; an unreadable folder lists as empty.
class WorkspaceDirectoryListing
{
public:
    explicit WorkspaceDirectoryListing(const WorkspaceTreeSnapshot &snapshot);

    // The search text as the tree matches it: trimmed, lower-cased.
    static QString normalizedSearchText(const QString &searchText);

    // What the tree shows: the search results at depth 0 while a search is
    // active, else the expanded tree with the new-item marker in place.
    QList<DepthItem> rows() const;

    QList<FileItem> listDirectory(const QString &folder) const;
    void sortItems(QList<FileItem> &items) const;
    QList<DepthItem> buildVisibleItems(const QString &folder, int depth) const;
    QList<FileItem> searchFiles() const;

private:
    void appendVisibleItems(const QString &folder, int depth, QList<DepthItem> &visible) const;
    void searchFilesRecursive(const QString &folder, int depth, QList<FileItem> &results, QSet<QString> &walked) const;

    const WorkspaceTreeSnapshot &m_snapshot;
    QCollator m_collator;
};
