import QtQuick
import Zorvath.DesignSystem

// A chat's status dot: pulsing while it runs, filled while unread, else a ring.
Item {
    id: dot

    required property bool isActive
    required property bool isExecuting
    required property bool isUnread
    property bool pulseDimmed: false

    implicitWidth: 6
    implicitHeight: 6

    Rectangle {
        objectName: "dotShape"
        anchors.fill: parent
        radius: width / 2
        color: dot.isExecuting || dot.isUnread ? AppAppearance.accentColor : "transparent"
        border.width: dot.isExecuting || dot.isUnread ? 0 : 1
        border.color: Qt.alpha(AppAppearance.secondaryLabelColor, dot.isActive ? 0.9 : 0.55)
        opacity: dot.isExecuting && dot.pulseDimmed ? 0.3 : 1
    }

    SequentialAnimation {
        running: dot.isExecuting && dot.visible
        loops: Animation.Infinite
        onStopped: dot.pulseDimmed = false
        PropertyAction { target: dot; property: "pulseDimmed"; value: true }
        PauseAnimation { duration: 700 }
        PropertyAction { target: dot; property: "pulseDimmed"; value: false }
        PauseAnimation { duration: 700 }
    }
}
