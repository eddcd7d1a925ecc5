import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.WorkspaceTree
import Zorvath.Localization

// Asks before an entry is deleted for good. Delete removes it; Cancel,
// Escape or a click outside keeps it.
Dialog {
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
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 340
    padding: Units.spacingL
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: I18n.t("common.action.delete")

    background: Rectangle {
        radius: Units.radiusL
        color: AppAppearance.cardBackgroundColor
        border.color: AppAppearance.separatorColor
    }
    header: Text {
        padding: Units.spacingL
        bottomPadding: 0
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: Units.fontHeadline
        font.weight: Font.DemiBold
        color: AppAppearance.labelColor
    }
    contentItem: Text {
        objectName: "workspaceFileDeleteMessage"
        text: I18n.format("workspace.files.deleteConfirm", undefined, [root.tree.deleteConfirmName])
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }
    footer: RowLayout {
        spacing: Units.spacingS
        Item { Layout.fillWidth: true }
        SettingsButton {
            objectName: "workspaceFileDeleteCancel"
            Layout.bottomMargin: Units.spacingL
            small: true
            text: I18n.t("common.action.cancel")
            onClicked: root.tree.cancelDelete()
        }
        SettingsButton {
            objectName: "workspaceFileDeleteConfirm"
            Layout.bottomMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            small: true
            prominent: true
            tint: AppAppearance.dangerColor
            text: I18n.t("common.action.delete")
            onClicked: root.tree.confirmDelete()
        }
    }
}
