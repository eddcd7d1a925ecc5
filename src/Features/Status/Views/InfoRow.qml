import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// One fact of the system section: its label, then its value.
RowLayout {
    id: root

    required property string label
    required property string value

    Layout.fillWidth: true
    spacing: 0

    Text {
        Layout.preferredWidth: 150
        text: root.label
        elide: Text.ElideRight
        font.family: "monospace"
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }
    Text {
        Layout.fillWidth: true
        text: root.value
        wrapMode: Text.WrapAnywhere
        font.family: "monospace"
        font.pixelSize: Units.fontBody
        font.weight: Font.Medium
        color: AppAppearance.labelColor
    }
}
