/*
 * Decides what the detail column shows and how wide it is. Animated changes pass through
 * requestWorkspaceDetail(), which sets the target mode at once, and animateDetailWidth(), which
 * asks the split view for room and settles mode and width after a delay.
 * m_detailAnimationGeneration ties each delayed settle to its change, so an overtaken one is
 * dropped. Preview requests come from the bus, live or picked up in paneAppeared(), and
 * closeWorkspacePreview() acts on the return mode and dismissal that openWorkspaceFile() stored.
 */
#include "Features/Workspace/Inspector/WorkspaceInspectorPaneViewModel.h"

#include "Features/Workspace/Inspector/InspectorBus.h"

#include <QDir>

#include <algorithm>

WorkspaceInspectorPaneViewModel::WorkspaceInspectorPaneViewModel(WorkspaceInspectorPaneOperations operations,
                                                                 InspectorBus *bus, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_bus(bus)
{
    // The request is also taken off the bus, or paneAppeared() could find it there and open the
    // file a second time.
    connect(bus, &InspectorBus::qvxOpenWorkspaceFilePreview, this, [this](const QVXFilePreviewRequest &request) {
        m_bus->takePendingRequest();
        handleFilePreviewRequest(request);
    });
}

void WorkspaceInspectorPaneViewModel::setRoot(const WorkspaceSidebarRoot &root)
{
    if (m_root == root)
        return;
    m_root = root;
    clearWorkspaceDetail(false);
}

void WorkspaceInspectorPaneViewModel::setBrowserWidth(double width)
{
    if (m_browserWidth == width)
        return;
    // The new width enters the sidebar request only with the next detail change.
    m_browserWidth = width;
    Q_EMIT detailChanged();
}

void WorkspaceInspectorPaneViewModel::setAnimateSidebarWidth(std::function<void(double)> animate)
{
    m_operations.animateSidebarWidth = std::move(animate);
}

void WorkspaceInspectorPaneViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
}

void WorkspaceInspectorPaneViewModel::setEditingFilePath(const QString &path)
{
    if (m_editingFilePath == path)
        return;
    m_editingFilePath = path;
    Q_EMIT editingFileChanged();
}

void WorkspaceInspectorPaneViewModel::setEditingFileDirty(bool dirty)
{
    if (m_editingFileDirty == dirty)
        return;
    m_editingFileDirty = dirty;
    Q_EMIT editingFileDirtyChanged();
}

bool WorkspaceInspectorPaneViewModel::isProjectFilesVisible() const
{
    // The target and rendered modes count too, so the tree is visible from the start of its
    // opening to the end of its closing.
    return m_detailMode.isProjectTree() || m_targetDetailMode.isProjectTree() || m_renderedDetailMode.isProjectTree();
}

bool WorkspaceInspectorPaneViewModel::isChainedPreviewOpen() const
{
    return !m_isTreeVisibleWithPreview && (m_targetDetailMode.isFilePreview() || m_renderedDetailMode.isFilePreview());
}

bool WorkspaceInspectorPaneViewModel::isUnderRoot(const QString &path) const
{
    // startsWith() accepts an empty prefix, so without the first check an unset root would contain
    // every path.
    return !m_root.path.isEmpty() && path.startsWith(m_root.path);
}

WorkspaceInspectorContentSplit WorkspaceInspectorPaneViewModel::contentSplit(double width, double browserWidth,
                                                                           double visualDetailWidth) const
{
    return WorkspaceInspectorContentSplit::forWidth(width, browserWidth, visualDetailWidth);
}

double WorkspaceInspectorPaneViewModel::listHeightUnderPreview(double height) const
{
    return WorkspaceInspectorContentSplit::listHeightUnderPreview(height);
}

void WorkspaceInspectorPaneViewModel::paneAppeared()
{
    // Reported even when nothing changed, so the host starts from the current width.
    m_committedDetailWidth = std::max(m_visualDetailWidth, 0.0);
    m_operations.detailWidthChanged(m_committedDetailWidth);
    takePendingRequest();
}

void WorkspaceInspectorPaneViewModel::takePendingRequest()
{
    if (!m_bus)
        return;
    if (const auto request = m_bus->takePendingRequest())
        handleFilePreviewRequest(*request);
}

void WorkspaceInspectorPaneViewModel::openFolder()
{
    m_operations.openFolder();
}

void WorkspaceInspectorPaneViewModel::animateDetailWidth(double width, std::function<void()> completion)
{
    // Each call makes earlier unsettled ones stale; their completions never run.
    const qint64 generation = ++m_detailAnimationGeneration;
    const double w = std::max(width, 0.0);
    if (w > 0) {
        // The column takes its final width at once while the sidebar grows.
        m_visualDetailWidth = w;
        Q_EMIT detailChanged();
    }
    // With the default widths, opening asks for 280 + 480 = 760 and closing for 280.
    m_operations.animateSidebarWidth(m_browserWidth + w);
    m_operations.after(settleDelay, [self = QPointer(this), generation, w, completion = std::move(completion)] {
        if (!self || self->m_detailAnimationGeneration != generation)
            return;
        // A closing column keeps its width until now, so its content stays in place while the
        // sidebar narrows.
        if (w == 0)
            self->m_visualDetailWidth = 0;
        self->m_committedDetailWidth = w;
        Q_EMIT self->detailChanged();
        self->m_operations.detailWidthChanged(self->m_committedDetailWidth);
        if (completion)
            completion();
    });
}

void WorkspaceInspectorPaneViewModel::requestWorkspaceDetail(const WorkspaceDetailMode &mode,
                                                             std::function<void()> completion)
{
    m_targetDetailMode = mode;
    double width = 0;
    if (!mode.isNone()) {
        m_renderedDetailMode = mode;
        width = m_editorWidth;
    } else if (m_renderedDetailMode.isNone()) {
        m_renderedDetailMode = m_detailMode;
    }
    Q_EMIT detailChanged();
    // The bare `this` relies on animateDetailWidth(), which checks that the object still exists
    // before it runs a completion.
    animateDetailWidth(width, [this, mode, completion = std::move(completion)] {
        m_detailMode = mode;
        if (completion)
            completion();
        m_renderedDetailMode = mode;
        Q_EMIT detailChanged();
    });
}

void WorkspaceInspectorPaneViewModel::openWorkspaceFile(const QString &path, bool hideTree, PreviewDismissal dismissal)
{
    // Read first, because requestWorkspaceDetail() below replaces the modes this looks at.
    const bool returnsToTree = !hideTree && isProjectFilesVisible();
    setEditingFilePath(path);
    m_previewDismissal = dismissal;
    m_previewReturnMode = returnsToTree ? WorkspaceDetailMode::projectTree() : WorkspaceDetailMode::none();
    setEditingFileDirty(false);
    m_isTreeVisibleWithPreview = !hideTree;
    requestWorkspaceDetail(WorkspaceDetailMode::filePreview(path));
}

void WorkspaceInspectorPaneViewModel::handleFilePreviewRequest(const QVXFilePreviewRequest &request)
{
    // A request for a missing path is dropped and leaves the current detail as it is.
    if (!m_operations.exists(request.path))
        return;
    PreviewDismissal dismissal = PreviewDismissal::FileList;
    // A file opened over one shown alone inherits its dismissal: if closing the first was to
    // collapse the inspector, closing the second does so too, even when its own request has
    // `collapseOnClose` false.
    if (isChainedPreviewOpen())
        dismissal = m_previewDismissal;
    else if (request.collapseOnClose)
        dismissal = PreviewDismissal::CollapseInspector;
    openWorkspaceFile(request.path, true, dismissal);
}

void WorkspaceInspectorPaneViewModel::closeWorkspacePreview()
{
    // Copied because the fields are reset before the choice below is made.
    const WorkspaceDetailMode returnMode = m_previewReturnMode;
    const PreviewDismissal dismissal = m_previewDismissal;
    setEditingFilePath({});
    m_previewReturnMode = WorkspaceDetailMode::none();
    m_previewDismissal = PreviewDismissal::FileList;
    setEditingFileDirty(false);
    if (dismissal == PreviewDismissal::FileList) {
        if (returnMode.isProjectTree())
            requestWorkspaceDetail(WorkspaceDetailMode::projectTree());
        else
            clearWorkspaceDetail(true);
        return;
    }
    // Clearing at once sets the sidebar request back to the list's width before the inspector is
    // asked to close.
    clearWorkspaceDetail(false);
    if (m_operations.closeInspector)
        m_operations.closeInspector();
}

void WorkspaceInspectorPaneViewModel::clearWorkspaceDetail(bool animated)
{
    m_isTreeVisibleWithPreview = true;
    m_targetDetailMode = WorkspaceDetailMode::none();
    setEditingFilePath({});
    m_previewReturnMode = WorkspaceDetailMode::none();
    setEditingFileDirty(false);
    if (animated) {
        // The search text goes only once the closing settles; a change that overtakes the closing
        // leaves the text alone.
        requestWorkspaceDetail(WorkspaceDetailMode::none(), [this] { setSearchText({}); });
        return;
    }
    // A width change started just before must not settle afterwards and bring
    // back what was cleared.
    ++m_detailAnimationGeneration;
    m_detailMode = WorkspaceDetailMode::none();
    m_renderedDetailMode = WorkspaceDetailMode::none();
    m_visualDetailWidth = 0;
    m_committedDetailWidth = 0;
    setSearchText({});
    Q_EMIT detailChanged();
    m_operations.detailWidthChanged(0);
    // Without this the sidebar would keep the detail column's width as its
    // own and show (or reopen with) an empty band beside the list.
    m_operations.animateSidebarWidth(m_browserWidth);
}

void WorkspaceInspectorPaneViewModel::toggleWorkspaceProjectFiles()
{
    // A second toggle during the opening already closes the tree, as the target mode counts as
    // visible.
    if (isProjectFilesVisible()) {
        clearWorkspaceDetail(true);
        return;
    }
    setEditingFilePath({});
    m_previewReturnMode = WorkspaceDetailMode::none();
    setEditingFileDirty(false);
    requestWorkspaceDetail(WorkspaceDetailMode::projectTree());
}

void WorkspaceInspectorPaneViewModel::showInFiles()
{
    m_isTreeVisibleWithPreview = true;
    m_previewDismissal = PreviewDismissal::FileList;
    // The counter changes on each call, so asking again for the same file still notifies.
    ++m_treeRevealToken;
    Q_EMIT detailChanged();
    Q_EMIT treeRevealTokenChanged();
}
