import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// One fact of the model overview: a coloured symbol and label over the value.
ColumnLayout {
    id: root

    required property string icon
    required property string label
    required property string value
    required property color color

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    spacing: Units.spacingXS

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: root.width
        spacing: Units.spacingXS
        SymbolIcon {
            Layout.preferredWidth: Units.fontCaption
            Layout.preferredHeight: Units.fontCaption
            name: root.icon
            color: root.color
        }
        Text {
            Layout.fillWidth: true
            text: root.label
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
            elide: Text.ElideRight
        }
    }
    Text {
        objectName: "overviewValue"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: root.value
        font.family: "monospace"
        font.pixelSize: Units.fontCaption
        font.weight: Font.Medium
        color: AppAppearance.labelColor
        elide: Text.ElideMiddle
        maximumLineCount: 1
    }
}
