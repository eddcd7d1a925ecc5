/*
 * Connects the inspector pane, the file editor and the two file panels with the window's state.
 * The window's workspace root flows into the pane and the panels. A file picked in a panel is
 * opened through the pane, whose signals then drive the editor and mark the file in the lists. The
 * editor reports its unsaved state and its closing back to the pane. Links that carry state
 * already present are run once by hand after connecting.
 */
#include "App/Composition/WorkspaceComposition.h"

#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/InspectorColumnState.h"
#include "Features/FileEditor/ViewModels/FileEditorViewModel.h"
#include "Features/Workspace/Inspector/RightInspectorSplitController.h"
#include "Features/Workspace/Inspector/WorkspaceInspectorPaneViewModel.h"
#include "Features/WorkspaceTree/State/WorkspaceFileTree.h"
#include "Features/WorkspaceTree/ViewModels/ProjectFilesPanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanels.h"

#include <QFileInfo>
#include <QTimer>

namespace {
// The lists mark and reveal the pane's file and share its tree filter.
void connectInspectorPaneToFilePanels(WorkspaceInspectorPaneViewModel *pane, WorkspaceFilePanelViewModel *outputs,
                                      ProjectFilesPanelViewModel *projectFiles)
{
    // One handler updates both lists, so the outputs' marked file and the project files' selection
    // change together.
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::editingFileChanged, outputs, [pane, outputs, projectFiles] {
        outputs->setEditingFilePath(pane->editingFilePath());
        projectFiles->setSelectedFilePath(pane->editingFilePath());
    });
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::editingFileDirtyChanged, outputs,
                     [pane, outputs] { outputs->setEditingFileDirty(pane->editingFileDirty()); });
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::treeRevealTokenChanged, outputs,
                     [pane, outputs] { outputs->setRevealToken(pane->treeRevealToken()); });
    WorkspaceFileTree *tree = projectFiles->tree();
    // This connection and the next form a two-way link. Each setter has to stay silent when the
    // text is unchanged, or the pane and the tree would go on calling each other.
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::searchTextChanged, tree,
                     [pane, tree] { tree->setSearchText(pane->searchText()); });
    QObject::connect(tree, &WorkspaceFileTree::searchTextChanged, pane,
                     [pane, tree] { pane->setSearchText(tree->searchText()); });
}
}

WorkspaceInspectorPaneViewModel *makeInspectorPane(DashboardViewModel *dashboard, RightInspectorSplitController *split,
                                                   QObject *owner)
{
    DashboardWindowState *window = dashboard->windowState();
    InspectorColumnState *column = window->inspector();
    WorkspaceInspectorPaneOperations operations;
    operations.detailWidthChanged = [column](double width) { column->setDetailWidth(width); };
    // The coordinator's callback is read once, here, so it has to be in place before the pane is
    // made.
    operations.animateSidebarWidth = split->sidebarWidthCoordinator().animateSidebarWidth;
    operations.openFolder = [dashboard] { dashboard->openSelectedWorkspaceFolder(); };
    operations.closeInspector = [column] { column->hide(true); };
    // The pane asks for existence through this callback, which follows symbolic links: a link to a
    // missing target counts as absent.
    operations.exists = [](const QString &path) { return QFileInfo::exists(path); };
    operations.after = [owner](std::chrono::milliseconds delay, std::function<void()> action) {
        QTimer::singleShot(delay, owner, std::move(action));
    };
    auto *pane = new WorkspaceInspectorPaneViewModel(std::move(operations), window->inspectorBus(), owner);
    pane->setBrowserWidth(InspectorColumnState::defaultBrowserWidth);
    // Name, path and the project flag are passed as one value, so the pane does not see a new name
    // with an old path.
    const auto followRoot = [window, pane] {
        pane->setRoot({window->workspaceRootName(), window->workspaceRootPath(), window->workspaceRootIsProjectBound()});
    };
    QObject::connect(window, &DashboardWindowState::workspaceRootChanged, pane, followRoot);
    // The root may have been set before the connection, so the pane takes it over now.
    followRoot();
    return pane;
}

void connectInspectorPaneToEditor(WorkspaceInspectorPaneViewModel *pane, FileEditorViewModel *editor)
{
    // Compares the file in the editor with the file the pane draws and acts on a difference. With
    // "/w/a.txt" in both, it returns and the editor keeps its state; if the pane draws "/w/b.txt",
    // that file is opened. If the pane draws no file preview, an open file is closed.
    const auto follow = [pane, editor] {
        // An editor without a panel counts as showing an empty path, so the tests below need no
        // separate null case.
        const QString shown = editor->panel() ? editor->panel()->filePath() : QString();
        const WorkspaceDetailMode rendered = pane->renderedDetailMode();
        if (!rendered.isFilePreview()) {
            // Closing is skipped when nothing is open, which also ends the round trip after the
            // editor closed itself.
            if (!shown.isEmpty())
                editor->closeFile();
            return;
        }
        // An emptied path keeps the closing preview drawn until the sidebar has narrowed.
        if (pane->editingFilePath().isEmpty() || shown == rendered.path)
            return;
        // Stays empty for a file outside the root, which the project tree has no place for; an
        // empty function tells the editor that the action is not on offer.
        std::function<void()> showInFiles;
        if (pane->isUnderRoot(rendered.path))
            showInFiles = [pane] { pane->showInFiles(); };
        // Set before opening, so the callback left from the previous file is replaced by the time
        // the new one opens.
        editor->setShowInFiles(std::move(showInFiles));
        editor->openFile(rendered.path);
    };
    // Both signals are needed because the handler reads both the drawn detail and the edited path,
    // and either can change first.
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::detailChanged, editor, follow);
    QObject::connect(pane, &WorkspaceInspectorPaneViewModel::editingFileChanged, editor, follow);
    QObject::connect(editor, &FileEditorViewModel::dirtyChanged, pane,
                     [pane, editor] { pane->setEditingFileDirty(editor->isDirty()); });
    // A close that begins in the editor goes to the pane, which owns the decision of what is
    // shown.
    QObject::connect(editor, &FileEditorViewModel::panelClosed, pane,
                     &WorkspaceInspectorPaneViewModel::closeWorkspacePreview);
    follow();
}

WorkspaceFilePanels *makeWorkspaceFilePanels(DashboardViewModel *dashboard, WorkspaceInspectorPaneViewModel *pane,
                                             QObject *parent)
{
    DashboardWindowState *window = dashboard->windowState();
    // Shared by both panels, so a file opens the same way from either list, with the file list
    // named as the place its dismissal belongs to.
    const auto openFile = [pane](const QString &path) {
        pane->openWorkspaceFile(path, false, PreviewDismissal::FileList);
    };
    auto *outputs = new WorkspaceFilePanelViewModel(
        {.openFile = openFile, .closeFile = [pane] { pane->clearWorkspaceDetail(true); }});
    auto *projectFiles = new ProjectFilesPanelViewModel({.openFile = openFile});
    auto *panels = new WorkspaceFilePanels(outputs, projectFiles, parent);
    // Both panels receive the same root value from one reading of the window, so they cannot list
    // different folders. The connection hangs on the panels object and ends with it.
    const auto followRoot = [window, outputs, projectFiles] {
        const WorkspaceSidebarRoot root{window->workspaceRootName(), window->workspaceRootPath(),
                                        window->workspaceRootIsProjectBound()};
        outputs->setRoot(root);
        projectFiles->setRoot(root);
    };
    QObject::connect(window, &DashboardWindowState::workspaceRootChanged, panels, followRoot);
    followRoot();
    // Done after the first root is set, so the project files' tree is linked with its root in
    // place.
    connectInspectorPaneToFilePanels(pane, outputs, projectFiles);
    return panels;
}
