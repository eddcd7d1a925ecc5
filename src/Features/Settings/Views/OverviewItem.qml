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

    Row {
        Layout.alignment: Qt.AlignHCenter
        spacing: Units.spacingXS
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: Units.fontCaption
            height: Units.fontCaption
            name: root.icon
            color: root.color
        }
        Text {
            text: root.label
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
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
