import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.FileEditor

// Closing a file with unsaved edits: save and close, discard, or cancel.
// Escape or a click outside cancels.
ConfirmationDialog {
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
            root.panel.closing.saveAndClose()
        else if (choice === 2)
            root.panel.closing.discardAndClose()
        else
            root.panel.closing.cancelClose()
    }

    function follow() {
        if (root.panel.closing.showDiscardConfirm) {
            root.answered = false
            root.open()
        } else {
            root.close()
        }
    }

    Connections {
        target: root.panel.closing
        function onShowDiscardConfirmChanged() { root.follow() }
    }
    Component.onCompleted: if (root.panel.closing.showDiscardConfirm) root.open()
    onClosed: root.answer(0)

    objectName: "unsavedChangesDialog"
    width: 400
    title: I18n.format("workspace.files.unsavedTitle", undefined, [root.panel.fileName])
    message: I18n.t("workspace.files.unsavedMessage")

    buttons: [
        SettingsButton {
            objectName: "unsavedCancel"
            small: true
            text: I18n.t("catalog.action.cancel")
            onClicked: root.answer(0)
        },
        SettingsButton {
            objectName: "unsavedDiscard"
            small: true
            tinted: true
            tint: AppAppearance.dangerColor
            text: I18n.t("workspace.files.discardChanges")
            onClicked: root.answer(2)
        },
        SettingsButton {
            objectName: "unsavedSaveAndClose"
            small: true
            prominent: true
            text: I18n.t("workspace.files.saveAndClose")
            onClicked: root.answer(1)
        }
    ]
}
