import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// A titled text field of the rule sheets.
ColumnLayout {
    id: field

    required property string title
    property alias text: input.text
    property alias placeholderText: input.placeholderText

    signal edited(string text)

    Layout.fillWidth: true
    spacing: Units.spacingXXS

    Text {
        text: field.title
        color: AppAppearance.secondaryLabelColor
        font.pixelSize: Units.fontCaption
    }
    TextField {
        id: input
        Layout.fillWidth: true
        font.pixelSize: Units.fontBody
        color: AppAppearance.labelColor
        placeholderTextColor: AppAppearance.tertiaryLabelColor
        selectByMouse: true
        Accessible.name: field.title
        Accessible.description: input.placeholderText
        background: Rectangle {
            radius: Units.radiusS
            color: AppAppearance.controlBackgroundColor
            border.width: 1
            border.color: input.activeFocus ? AppAppearance.accentColor : AppAppearance.separatorColor
        }
        onTextEdited: field.edited(text)
    }
}
