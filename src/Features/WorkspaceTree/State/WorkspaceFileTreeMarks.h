#pragma once

#include <QSet>
#include <QString>

// What the tree's rows draw from its state besides the entries themselves.
struct WorkspaceFileTreeMarks
{
    QString rootPath;
    QSet<QString> expandedFolders;
    QString selectedFilePath;
    bool editingFileDirty = false;
    QString renamingPath;
    // Rows are search results, each with its path below the root.
    bool showsSearchResults = false;

    bool operator==(const WorkspaceFileTreeMarks &) const = default;
};
