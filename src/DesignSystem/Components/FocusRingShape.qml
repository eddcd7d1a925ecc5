import QtQuick
import Zorvath.DesignSystem

// What a FocusRing draws, made when its control first has keyboard focus.
Rectangle {
    readonly property FocusRing ring: parent as FocusRing

    visible: ring !== null && ring.shown
    color: "transparent"
    radius: ring !== null ? ring.radius : 0
    border.width: Units.focusRingWidth
    border.color: AppAppearance.focusRingColor
    Accessible.ignored: true
}
