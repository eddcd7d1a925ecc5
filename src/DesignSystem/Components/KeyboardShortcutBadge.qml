import QtQuick

// A key combination shown in a small capsule.
Rectangle {
    property string shortcut

    implicitWidth: label.implicitWidth + 12
    implicitHeight: 18
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.08)

    Text {
        id: label
        anchors.centerIn: parent
        text: parent.shortcut
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Qt.rgba(0, 0, 0, 0.72)
        wrapMode: Text.NoWrap
    }
}
