import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// Says what kept a file dialog from opening and what to do about it; the
// engine's own error is shown only on request. It opens as soon as it is made.
ConfirmationDialog {
    id: root

    required property string failure
    property bool detailShown: false

    objectName: "fileDialogFailure"
    title: I18n.t("dialog.fileDialogFailed.title")
    message: I18n.t("dialog.fileDialogFailed.message") + (root.detailShown ? "\n\n" + root.failure : "")
    buttons: [
        SettingsButton {
            objectName: "fileDialogFailureDetails"
            visible: root.failure.length > 0
            small: true
            text: I18n.t(root.detailShown ? "dialog.fileDialogFailed.hideDetails" : "dialog.fileDialogFailed.showDetails")
            onClicked: root.detailShown = !root.detailShown
        },
        SettingsButton {
            objectName: "fileDialogFailureOk"
            small: true
            text: I18n.t("common.action.ok")
            onClicked: root.close()
        }
    ]

    Component.onCompleted: root.open()
}
