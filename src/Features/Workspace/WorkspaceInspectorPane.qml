import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.FileEditor
import Zorvath.Features.Workspace
import Zorvath.Features.WorkspaceTree

// The inspector: the outputs list under its header and a detail area, with
// the project tree in a column beside the list, or one file across the whole
// sidebar, over the list or alone.
Item {
    id: root

    required property WorkspaceInspectorPaneViewModel pane
    required property WorkspaceFilePanels filePanels
    required property FileEditorViewModel fileEditor

    readonly property bool showsPreview: root.pane.renderedDetailKind === WorkspaceInspectorPaneViewModel.FilePreview
    readonly property bool showsTree: root.pane.renderedDetailKind === WorkspaceInspectorPaneViewModel.ProjectTree
    readonly property real bodyTop: root.pane.showsHeader ? header.height + 1 : 0
    readonly property real bodyHeight: Math.max(root.height - root.bodyTop, 0)
    readonly property workspaceInspectorContentSplit split: root.pane.contentSplit(root.width, root.pane.browserWidth,
                                                                                   root.pane.visualDetailWidth)
    // The list under a file folds away over 0.2 s when a file-open request hides it.
    property real listUnderPreviewShare: root.pane.isTreeVisibleWithPreview ? 1 : 0
    readonly property real listUnderPreviewHeight: root.pane.listHeightUnderPreview(root.bodyHeight) * root.listUnderPreviewShare

    objectName: "inspectorPane"

    Behavior on listUnderPreviewShare { NumberAnimation { duration: Units.durationNormal; easing.type: Easing.InOutQuad } }

    Component.onCompleted: root.pane.paneAppeared()

    // The header and the outputs list are made from their files when the
    // inspector first shows, so a window that starts with the inspector
    // closed builds neither.
    FileLoader {
        id: header
        width: root.width
        visible: root.pane.showsHeader
        file: Qt.resolvedUrl("WorkspaceOutputsPaneHeader.qml")
        isWanted: root.visible
        keepsItem: true
        initialProperties: ({
            objectName: "workspaceOutputsHeader",
            isProjectFilesVisible: Qt.binding(() => root.pane.isProjectFilesVisible)
        })
    }
    Connections {
        target: header.item as WorkspaceOutputsPaneHeader
        function onOpenFolder() { root.pane.openFolder() }
        function onToggleProjectFiles() { root.pane.toggleWorkspaceProjectFiles() }
    }
    Rectangle {
        y: header.height
        width: root.width
        height: 1
        visible: root.pane.showsHeader
        color: AppAppearance.separatorColor
    }

    FileLoader {
        id: list
        file: "qrc:/qt/qml/Zorvath/Features/WorkspaceTree/Views/WorkspaceFilePanel.qml"
        isWanted: root.visible
        keepsItem: true
        initialProperties: ({ panel: Qt.binding(() => root.filePanels.outputs) })
        x: root.showsPreview ? 0 : root.width - root.split.totalWidth
        y: root.showsPreview ? root.bodyTop + root.bodyHeight - root.listUnderPreviewHeight : root.bodyTop
        width: root.showsPreview ? root.width : root.split.primaryWidth
        height: root.showsPreview ? root.listUnderPreviewHeight : root.bodyHeight
        visible: height > 0 && width > 0
        clip: true
    }
    Rectangle {
        objectName: "inspectorDetailSeparator"
        x: root.showsPreview ? 0 : list.x + list.width
        y: root.showsPreview ? list.y - 1 : root.bodyTop
        width: root.showsPreview ? root.width : 1
        height: root.showsPreview ? 1 : root.bodyHeight
        visible: root.showsPreview ? list.visible : root.split.secondaryWidth > 0
        color: AppAppearance.separatorColor
    }

    Item {
        id: detailArea
        objectName: "inspectorDetailArea"
        x: root.showsPreview ? 0 : list.x + list.width + 1
        y: root.bodyTop
        width: root.showsPreview ? root.width : root.split.detailWidth
        height: root.showsPreview ? root.bodyHeight - root.listUnderPreviewHeight - (list.visible ? 1 : 0)
                                  : root.bodyHeight
        clip: true

        // Each view is loaded from its file when it is first shown, so the
        // window compiles neither the tree nor the file editor, with its web,
        // PDF and media views, before the inspector shows one of them.
        FileLoader {
            objectName: "inspectorProjectFilesHost"
            anchors.fill: parent
            file: "qrc:/qt/qml/Zorvath/Features/WorkspaceTree/Views/ProjectFilesPanel.qml"
            isWanted: root.showsTree
            initialProperties: ({ panel: Qt.binding(() => root.filePanels.projectFiles) })
        }
        FileLoader {
            objectName: "inspectorEditorHost"
            anchors.fill: parent
            file: "qrc:/qt/qml/Zorvath/Features/FileEditor/Views/FileEditorPanel.qml"
            isWanted: root.showsPreview && root.fileEditor.panel !== null
            initialProperties: ({
                panel: Qt.binding(() => root.fileEditor.panel),
                webContext: Qt.binding(() => root.fileEditor.webContext)
            })
        }
    }
}
