#pragma once

#include "Features/WorkspaceTree/Models/WorkspaceSidebarRoot.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanelOperations.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class WorkspaceFileTree;
Q_MOC_INCLUDE("Features/WorkspaceTree/State/WorkspaceFileTree.h")

// The outputs browser: the inspector's folder as a tree of what the agent
// produced (reports, logs, patches, screenshots, PDF files and the folders
// leading to them), without a search.
class WorkspaceFilePanelViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's services")
    Q_PROPERTY(WorkspaceFileTree *tree READ tree CONSTANT)

public:
    explicit WorkspaceFilePanelViewModel(WorkspaceFilePanelOperations operations, QObject *parent = nullptr);

    WorkspaceFileTree *tree() const { return m_tree; }

    void setRoot(const WorkspaceSidebarRoot &root);
    WorkspaceSidebarRoot root() const { return m_root; }
    void setEditingFilePath(const QString &path);
    void setEditingFileDirty(bool dirty);
    // Each new token reveals the open file in the tree.
    void setRevealToken(int token);

private:
    WorkspaceFilePanelOperations m_operations;
    WorkspaceFileTree *m_tree;
    WorkspaceSidebarRoot m_root;
    int m_revealToken = 0;
};
