import QtQuick

// A small capsule naming a model's role, in its colour on a tint of it.
Item {
    id: root

    required property string text
    required property color color

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2

    Rectangle {
        anchors.fill: parent
        radius: 3
        color: Qt.alpha(root.color, 0.15)
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font.pixelSize: 9
        font.bold: true
        color: root.color
    }
}
