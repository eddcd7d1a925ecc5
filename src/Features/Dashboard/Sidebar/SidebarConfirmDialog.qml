import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Zorvath.DesignSystem
import Zorvath.Localization

// A question before the sidebar deletes something: a title, what goes and
// what stays, Cancel and a red confirm button. Escape or a click outside
// cancels.
Dialog {
    id: root

    required property string message
    required property string confirmObjectName

    signal confirmed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    // About 28 em: a readable line for the question.
    width: Math.min(parent ? parent.width - 2 * Units.spacingXL : 0, 28 * Units.fontBody)
    modal: true
    padding: Units.spacingL
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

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
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }
    footer: RowLayout {
        spacing: Units.spacingS
        Item { Layout.fillWidth: true }
        SettingsButton {
            Layout.bottomMargin: Units.spacingL
            small: true
            text: I18n.t("catalog.action.cancel")
            onClicked: root.close()
        }
        SettingsButton {
            objectName: root.confirmObjectName
            Layout.bottomMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            small: true
            tinted: true
            tint: AppAppearance.dangerColor
            text: I18n.t("catalog.action.remove")
            onClicked: {
                root.confirmed()
                root.close()
            }
        }
    }
}
