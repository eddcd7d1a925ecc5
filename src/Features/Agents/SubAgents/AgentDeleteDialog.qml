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
        Button {
            id: confirm
            objectName: "confirmDestructive"
            implicitHeight: Units.controlHeightS
            text: root.confirmTitle
            font.pixelSize: Units.fontSmall
            contentItem: Text {
                text: confirm.text
                font: confirm.font
                color: AppAppearance.onAccentColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: Units.radiusS + Units.spacingXXS
                color: AppAppearance.dangerColor
            }
            onClicked: {
                root.close()
                root.confirmed()
            }
        }
    ]
}
