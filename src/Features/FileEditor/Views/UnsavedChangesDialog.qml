import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.FileEditor

// Closing a file with unsaved edits: save and close, discard, or cancel.
// Escape or a click outside cancels.
Dialog {
    id: root

    required property FileEditorPanelViewModel panel

    // Each answer clears the panel's question once.
    property bool answered: false

    function answer(choice: int) {
        if (root.answered)
            return
        root.answered = true
        root.close()
        if (choice === 1)
            root.panel.saveAndClose()
        else if (choice === 2)
            root.panel.discardAndClose()
        else
            root.panel.cancelClose()
    }

    function follow() {
        if (root.panel.showDiscardConfirm) {
            root.answered = false
            root.open()
        } else {
            root.close()
        }
    }

    Connections {
        target: root.panel
        function onShowDiscardConfirmChanged() { root.follow() }
    }
    Component.onCompleted: if (root.panel.showDiscardConfirm) root.open()
    onClosed: root.answer(0)

    objectName: "unsavedChangesDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 400
    padding: Units.spacingL
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: I18n.format("workspace.files.unsavedTitle", undefined, [root.panel.fileName])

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
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontHeadline
        font.weight: Font.DemiBold
        color: AppAppearance.labelColor
    }
    contentItem: Text {
        text: I18n.t("workspace.files.unsavedMessage")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }
    footer: RowLayout {
        spacing: Units.spacingS
        Item { Layout.fillWidth: true }
        SettingsButton {
            objectName: "unsavedCancel"
            Layout.bottomMargin: Units.spacingL
            small: true
            text: I18n.t("catalog.action.cancel")
            onClicked: root.answer(0)
        }
        SettingsButton {
            objectName: "unsavedDiscard"
            Layout.bottomMargin: Units.spacingL
            small: true
            tinted: true
            tint: AppAppearance.dangerColor
            text: I18n.t("workspace.files.discardChanges")
            onClicked: root.answer(2)
        }
        SettingsButton {
            objectName: "unsavedSaveAndClose"
            Layout.bottomMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            small: true
            prominent: true
            text: I18n.t("workspace.files.saveAndClose")
            onClicked: root.answer(1)
        }
    }
}
