import QtQuick
import Zorvath.DesignSystem

// A share of a limit as a filled bar over a track; never wider than the track.
Rectangle {
    id: root

    required property real fraction
    required property color fillColor

    radius: height / 2
    color: AppAppearance.separatorColor

    Rectangle {
        height: parent.height
        radius: parent.radius
        width: Math.max(0, Math.min(parent.width * root.fraction, parent.width))
        color: root.fillColor
    }
}
