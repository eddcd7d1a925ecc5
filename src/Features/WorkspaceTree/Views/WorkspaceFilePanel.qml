import QtQuick
import Zorvath.Features.WorkspaceTree
import Zorvath.Localization

// The outputs browser: the agent's reports, logs, patches, screenshots and
// PDF files in the inspector's folder, as a tree without a search.
Item {
    id: root

    required property WorkspaceFilePanelViewModel panel

    objectName: "workspaceFilePanel"

    EditableWorkspaceFileTreePanel {
        anchors.fill: parent
        tree: root.panel.tree
        emptySymbol: "tray"
        emptyText: I18n.t("workspace.outputs.empty")
    }
}
