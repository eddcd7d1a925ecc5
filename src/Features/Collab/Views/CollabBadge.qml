import QtQuick
import Zorvath.DesignSystem

// A word on a capsule of its own colour.
Rectangle {
    id: root

    required property string text
    required property color tint
    property color textColor: root.tint
    property real fillOpacity: 0.12
    property int horizontalInset: Units.spacingXS + Units.spacingXXS
    property int verticalInset: Units.spacingXXS
    property int fontSize: Units.fontCaption - 1
    property bool bold: false

    implicitWidth: label.implicitWidth + 2 * root.horizontalInset
    implicitHeight: label.implicitHeight + 2 * root.verticalInset
    radius: height / 2
    color: Qt.alpha(root.tint, root.fillOpacity)

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font.pixelSize: root.fontSize
        font.weight: root.bold ? Font.Bold : Font.Medium
        color: root.textColor
    }
}
