import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// A question before the sidebar deletes something: what goes and what stays,
// Cancel and a red confirm button.
ConfirmationDialog {
    id: root

    required property string confirmObjectName

    signal confirmed()

    buttons: [
        SettingsButton {
            small: true
            text: I18n.t("catalog.action.cancel")
            onClicked: root.close()
        },
        SettingsButton {
            objectName: root.confirmObjectName
            small: true
            tinted: true
            tint: AppAppearance.dangerColor
            text: I18n.t("catalog.action.remove")
            onClicked: {
                root.confirmed()
                root.close()
            }
        }
    ]
}
