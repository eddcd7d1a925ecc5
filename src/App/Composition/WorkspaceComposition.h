#pragma once

class DashboardViewModel;
class FileEditorViewModel;
class QObject;
class RightInspectorSplitController;
class WorkspaceFilePanels;
class WorkspaceInspectorPaneViewModel;

// The inspector pane over the window's folder: it sizes the split through
// the split's coordinator and reports its detail width to the window.
WorkspaceInspectorPaneViewModel *makeInspectorPane(DashboardViewModel *dashboard, RightInspectorSplitController *split,
                                                   QObject *owner);
// The editor shows the pane's previewed file: the same path keeps its editor,
// another path gets a fresh one, and the editor's own close is the pane's.
void connectInspectorPaneToEditor(WorkspaceInspectorPaneViewModel *pane, FileEditorViewModel *editor);
// The inspector's outputs and project files panels over the window's
// workspace folder, opening files in the inspector.
WorkspaceFilePanels *makeWorkspaceFilePanels(DashboardViewModel *dashboard, WorkspaceInspectorPaneViewModel *pane,
                                             QObject *parent);
