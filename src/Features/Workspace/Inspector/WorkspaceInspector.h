/*
 * Gathers the four objects behind the workspace area so that QML reaches them through one object.
 * It adds no logic and no signals of its own: the constructor takes the pointers, and constant
 * read-only properties hand them on unchanged.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class FileEditorViewModel;
class RightInspectorSplitController;
class WorkspaceFilePanels;
class WorkspaceInspectorPaneViewModel;
// The moc-generated code needs the complete types behind the pointer properties, while this header
// gets by with forward declarations.
Q_MOC_INCLUDE("Features/FileEditor/ViewModels/FileEditorViewModel.h")
Q_MOC_INCLUDE("Features/Workspace/Inspector/RightInspectorSplitController.h")
Q_MOC_INCLUDE("Features/Workspace/Inspector/WorkspaceInspectorPaneViewModel.h")
Q_MOC_INCLUDE("Features/WorkspaceTree/ViewModels/WorkspaceFilePanels.h")

// What the main window's workspace area is made of: the split's width logic,
// the pane's detail state, its two file panels and the file editor.
class WorkspaceInspector : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's services")
    Q_PROPERTY(RightInspectorSplitController *split READ split CONSTANT)
    Q_PROPERTY(WorkspaceInspectorPaneViewModel *pane READ pane CONSTANT)
    Q_PROPERTY(WorkspaceFilePanels *filePanels READ filePanels CONSTANT)
    Q_PROPERTY(FileEditorViewModel *fileEditor READ fileEditor CONSTANT)

public:
    WorkspaceInspector(RightInspectorSplitController *split, WorkspaceInspectorPaneViewModel *pane,
                       WorkspaceFilePanels *filePanels, FileEditorViewModel *fileEditor, QObject *parent = nullptr);

    RightInspectorSplitController *split() const { return m_split; }
    WorkspaceInspectorPaneViewModel *pane() const { return m_pane; }
    WorkspaceFilePanels *filePanels() const { return m_filePanels; }
    FileEditorViewModel *fileEditor() const { return m_fileEditor; }

private:
    // Set once and without a setter, which is what CONSTANT relies on. They are not deleted here,
    // so their owner must keep them alive while this object is in use.
    RightInspectorSplitController *m_split;
    WorkspaceInspectorPaneViewModel *m_pane;
    WorkspaceFilePanels *m_filePanels;
    FileEditorViewModel *m_fileEditor;
};
