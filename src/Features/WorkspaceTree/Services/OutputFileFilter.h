#pragma once

#include "Features/WorkspaceTree/Models/FileItem.h"
#include "Features/WorkspaceTree/Models/WorkspaceTreeFilter.h"

#include <QString>

// What the outputs panel shows of a workspace: reports, logs, patches,
// screenshots, PDF files and the like, the folders that lead to them, and
// everything below a folder named like an output. The agent's own files and
// dot-names stay hidden.
class OutputFileFilter
{
public:
    explicit OutputFileFilter(QString rootPath);

    // A tree filter over this root; safe to call from the listing's thread.
    WorkspaceTreeFilter treeFilter() const;

    static bool isHiddenItemName(const QString &name);
    static bool isOutputContainerName(const QString &name);
    bool isInsideOutputContainer(const QString &path) const;
    bool isOutputFile(const QString &name, const QString &path) const;
    // Looks down `remainingDepth` levels for an output; the first found ends the walk.
    bool directoryContainsOutputArtifact(const QString &folderPath, int remainingDepth) const;
    bool shouldShowItem(const FileItem &item) const;

private:
    QString m_rootPath;
};
