import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.WorkspaceTree
import Zorvath.Localization

// Asks before an entry is deleted for good. Delete removes it; Cancel,
// Escape or a click outside keeps it.
ConfirmationDialog {
    id: root

    required property WorkspaceFileTree tree
    readonly property bool shown: root.tree.deleteConfirmPath.length > 0

    onShownChanged: {
        if (root.shown)
            root.open()
        else
            root.close()
    }
    onClosed: root.tree.cancelDelete()
    Component.onCompleted: {
        if (root.shown)
            root.open()
    }

    objectName: "workspaceFileDeleteDialog"
    title: I18n.t("common.action.delete")
    message: I18n.format("workspace.files.deleteConfirm", undefined, [root.tree.deleteConfirmName])

    buttons: [
        SettingsButton {
            objectName: "workspaceFileDeleteCancel"
            small: true
            text: I18n.t("common.action.cancel")
            onClicked: root.tree.cancelDelete()
        },
        SettingsButton {
            objectName: "workspaceFileDeleteConfirm"
            small: true
            prominent: true
            tint: AppAppearance.dangerColor
            text: I18n.t("common.action.delete")
            onClicked: root.tree.confirmDelete()
        }
    ]
}
