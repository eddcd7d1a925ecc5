import QtQuick

// The small filled circle in front of a status line.
Rectangle {
    property int diameter: 8
    implicitWidth: diameter
    implicitHeight: diameter
    radius: diameter / 2
}
