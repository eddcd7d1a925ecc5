import QtQuick
import Zorvath.DesignSystem

// A small label in one colour on a tint of the same colour.
Rectangle {
    id: root

    required property string text
    required property color tint

    implicitWidth: label.implicitWidth + 2 * (Units.spacingXS + Units.spacingXXS)
    implicitHeight: label.implicitHeight + 2 * Units.spacingXXS
    radius: Units.radiusS
    color: Qt.alpha(root.tint, 0.15)

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: 10
        color: root.tint
    }
}
