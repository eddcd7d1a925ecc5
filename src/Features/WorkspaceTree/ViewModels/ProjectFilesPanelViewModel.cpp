/*
 * Sets up a file tree for browsing a project folder and supplies the texts of its header. Files
 * activated in the tree are marked as selected and passed to the host's openFile callback, while
 * setRoot carries a new folder down to the tree.
 */
#include "Features/WorkspaceTree/ViewModels/ProjectFilesPanelViewModel.h"

#include "Features/WorkspaceTree/Services/ProjectFileFilter.h"
#include "Features/WorkspaceTree/State/WorkspaceFileTree.h"
#include "Localization/I18n.h"

ProjectFilesPanelViewModel::ProjectFilesPanelViewModel(ProjectFilesPanelOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_tree(new WorkspaceFileTree(this))
{
    m_tree->setExpandRootOnAppear(true);
    m_tree->setSearchDepthLimit(searchDepthLimit);
    m_tree->setFilter(ProjectFileFilter::treeFilter());
    connect(m_tree, &WorkspaceFileTree::openFileRequested, this, [this](const QString &path) {
        // The tree only asks for the file to be opened; the selection is set here, before the host
        // is called.
        m_tree->setSelectedFilePath(path);
        // Calling an empty std::function throws, so the callback may be left unset.
        if (m_operations.openFile)
            m_operations.openFile(path);
    });
}

void ProjectFilesPanelViewModel::setRoot(const WorkspaceSidebarRoot &root)
{
    if (m_root == root)
        return;
    m_root = root;
    // The whole root is compared above, so a change of display name alone also gets here and
    // empties the search, while setRootPath ignores the unchanged path.
    m_tree->setSearchText({});
    m_tree->setRootPath(root.path);
    Q_EMIT rootChanged();
}

void ProjectFilesPanelViewModel::setSelectedFilePath(const QString &path)
{
    m_tree->setSelectedFilePath(path);
}

QString ProjectFilesPanelViewModel::rootDisplayName() const
{
    return m_root.isProjectBound ? m_root.displayName : I18n::t(QStringLiteral("workspace.files.agentWorkspace"));
}

QString ProjectFilesPanelViewModel::rootSubtitle() const
{
    if (m_root.isProjectBound)
        return m_root.path;
    return I18n::format(QStringLiteral("workspace.files.fallbackPath"), std::nullopt, {m_root.path});
}
