import QtQuick
import Zorvath.DesignSystem

// A small coloured label: the text in its colour on a faint fill of it.
Rectangle {
    id: root

    required property string text
    required property color tint

    implicitWidth: label.implicitWidth + 2 * Units.spacingXS + Units.spacingXXS
    implicitHeight: label.implicitHeight + 2 * Units.spacingXXS
    radius: Units.radiusS
    color: Qt.alpha(root.tint, 0.15)

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: root.tint
        font.pixelSize: Units.fontCaption
    }
}
