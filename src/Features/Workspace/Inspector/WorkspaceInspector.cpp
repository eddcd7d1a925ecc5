/*
 * Stores the four parts it is given as plain pointers; it creates and connects none of them, and
 * only `parent` reaches QObject.
 */
#include "Features/Workspace/Inspector/WorkspaceInspector.h"

WorkspaceInspector::WorkspaceInspector(RightInspectorSplitController *split, WorkspaceInspectorPaneViewModel *pane,
                                       WorkspaceFilePanels *filePanels, FileEditorViewModel *fileEditor,
                                       QObject *parent)
    : QObject(parent)
    , m_split(split)
    , m_pane(pane)
    , m_filePanels(filePanels)
    , m_fileEditor(fileEditor)
{
}
