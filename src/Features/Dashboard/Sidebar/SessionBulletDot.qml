import QtQuick
import Zorvath.DesignSystem

// A chat's status dot: pulsing while it runs, filled while unread, else a ring.
Rectangle {
    id: dot

    required property bool isActive
    required property bool isExecuting
    required property bool isUnread
    property bool pulseDimmed: false

    objectName: "dotShape"
    implicitWidth: 6
    implicitHeight: 6
    radius: width / 2
    color: dot.isExecuting || dot.isUnread ? AppAppearance.accentColor : "transparent"
    border.width: dot.isExecuting || dot.isUnread ? 0 : 1
    border.color: Qt.alpha(AppAppearance.secondaryLabelColor, dot.isActive ? 0.9 : 0.55)
    opacity: dot.isExecuting && dot.pulseDimmed ? 0.3 : 1

    // Dimmed at once, then every other 700 ms while it runs; one timer costs
    // a list of dots less than an animation each.
    Timer {
        interval: 700
        repeat: true
        triggeredOnStart: true
        running: dot.isExecuting && dot.visible
        onTriggered: dot.pulseDimmed = !dot.pulseDimmed
        onRunningChanged: if (!running) dot.pulseDimmed = false
    }
}
