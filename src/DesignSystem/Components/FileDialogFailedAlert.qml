import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// Says what kept a file dialog from opening; it opens as soon as it is made.
ConfirmationDialog {
    id: root

    required property string failure

    objectName: "fileDialogFailure"
    title: I18n.t("dialog.fileDialogFailed.title")
    message: I18n.t("dialog.fileDialogFailed.message") + "\n\n" + root.failure
    buttons: [
        SettingsButton {
            objectName: "fileDialogFailureOk"
            small: true
            text: I18n.t("common.action.ok")
            onClicked: root.close()
        }
    ]

    Component.onCompleted: root.open()
}
