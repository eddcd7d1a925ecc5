import QtQuick
import Zorvath.DesignSystem

// One fact of the system section: its label in a fixed column, then its
// value, which wraps rather than being cut. Placed by hand, not by a layout:
// a wrapping text's height follows its width, which layouts measure too early.
Item {
    id: root

    required property string label
    required property string value

    readonly property int labelWidth: 150

    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)

    Text {
        id: labelText
        width: root.labelWidth
        text: root.label
        elide: Text.ElideRight
        font.family: "monospace"
        font.pixelSize: Units.fontBody
        color: AppAppearance.secondaryLabelColor
    }
    Text {
        id: valueText
        x: root.labelWidth
        width: Math.max(0, root.width - root.labelWidth)
        text: root.value
        wrapMode: Text.WrapAnywhere
        font.family: "monospace"
        font.pixelSize: Units.fontBody
        font.weight: Font.Medium
        color: AppAppearance.labelColor
    }
}
