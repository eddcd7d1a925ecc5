import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// Asks before an agent is deleted: Cancel and a red confirmation; only
// Escape cancels, so a stray click beside it keeps the question.
ConfirmationDialog {
    id: root

    property string confirmTitle

    signal confirmed()

    width: 360
    closePolicy: Popup.CloseOnEscape

    buttons: [
        AgentActionButton {
            objectName: "confirmCancel"
            title: I18n.t("common.action.cancel")
            onClicked: root.close()
        },
        SettingsButton {
            id: confirm
            objectName: "confirmDestructive"
            small: true
            prominent: true
            tint: AppAppearance.dangerColor
            text: root.confirmTitle
            onClicked: {
                root.close()
                root.confirmed()
            }
        }
    ]
}
