import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// Asks before an entry goes: its message, Cancel and the kind's red confirm button.
ConfirmationDialog {
    id: root

    required property string confirmText
    required property string cancelButtonName
    required property string confirmButtonName

    signal cancelled()
    signal confirmed()

    width: Math.min(360, parent ? parent.width - 2 * Units.spacingXL : 360)

    buttons: [
        SettingsButton {
            objectName: root.cancelButtonName
            text: I18n.t("catalog.action.cancel")
            onClicked: root.cancelled()
        },
        SettingsButton {
            objectName: root.confirmButtonName
            text: root.confirmText
            prominent: true
            tint: AppAppearance.dangerColor
            onClicked: root.confirmed()
        }
    ]
}
