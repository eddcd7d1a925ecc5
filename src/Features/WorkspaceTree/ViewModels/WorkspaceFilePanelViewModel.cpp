/*
 * Connects a file tree limited to output files with the editor of its host. Requests to open or
 * close a file go from the tree to the host's callbacks; the edited file's path, its unsaved state
 * and reveal requests come back down through the setters.
 */
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanelViewModel.h"

#include "Features/WorkspaceTree/Services/OutputFileFilter.h"
#include "Features/WorkspaceTree/State/WorkspaceFileTree.h"

WorkspaceFilePanelViewModel::WorkspaceFilePanelViewModel(WorkspaceFilePanelOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_tree(new WorkspaceFileTree(this))
{
    m_tree->setExpandRootOnAppear(false);
    connect(m_tree, &WorkspaceFileTree::openFileRequested, this, [this](const QString &path) {
        m_tree->setSelectedFilePath(path);
        if (m_operations.openFile)
            m_operations.openFile(path);
    });
    connect(m_tree, &WorkspaceFileTree::closeSelectedFileRequested, this, [this] {
        if (m_operations.closeFile)
            m_operations.closeFile();
    });
}

void WorkspaceFilePanelViewModel::setRoot(const WorkspaceSidebarRoot &root)
{
    if (m_root == root)
        return;
    const bool pathChanged = m_root.path != root.path;
    m_root = root;
    // The tree uses nothing of the root but its path, so other changes are only stored.
    if (!pathChanged)
        return;
    // The output tests read the root, so a new root brings its own filter.
    m_tree->setFilter(OutputFileFilter(root.path).treeFilter());
    // Set after the filter, so the listing of the new root already uses it and replaces the one
    // setFilter started.
    m_tree->setRootPath(root.path);
}

void WorkspaceFilePanelViewModel::setEditingFilePath(const QString &path)
{
    m_tree->setSelectedFilePath(path);
}

void WorkspaceFilePanelViewModel::setEditingFileDirty(bool dirty)
{
    m_tree->setEditingFileDirty(dirty);
}

void WorkspaceFilePanelViewModel::setRevealToken(int token)
{
    if (m_revealToken == token)
        return;
    // The token is used up even when no file is selected, so the editing path must be set before
    // it. The first token must differ from 0, the starting value.
    m_revealToken = token;
    m_tree->revealSelectedFile();
}
