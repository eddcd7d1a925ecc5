import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Agents

// A modal question with Cancel and a destructive confirmation; Escape cancels.
Dialog {
    id: root

    property string message
    property string confirmTitle

    signal confirmed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 360
    padding: Units.spacingL
    closePolicy: Popup.CloseOnEscape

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
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }
    footer: RowLayout {
        spacing: Units.spacingS
        Item { Layout.fillWidth: true }
        AgentActionButton {
            objectName: "confirmCancel"
            Layout.bottomMargin: Units.spacingL
            title: I18n.t("common.action.cancel")
            onClicked: root.close()
        }
        Button {
            id: confirm
            objectName: "confirmDestructive"
            Layout.bottomMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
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
    }
}
