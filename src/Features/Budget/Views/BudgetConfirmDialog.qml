import QtQuick
import Zorvath.DesignSystem

// A modal question with a cancelling and a destructive button.
ConfirmationDialog {
    id: dialog

    required property string cancelText
    required property string confirmText

    signal confirmed()

    buttons: [
        SettingsButton {
            small: true
            text: dialog.cancelText
            onClicked: dialog.close()
        },
        SettingsButton {
            objectName: "confirmButton"
            small: true
            prominent: true
            tint: AppAppearance.dangerColor
            text: dialog.confirmText
            onClicked: {
                dialog.confirmed()
                dialog.close()
            }
        }
    ]
}
