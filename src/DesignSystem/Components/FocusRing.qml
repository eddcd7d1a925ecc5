import QtQuick
import Zorvath.DesignSystem

// The ring drawn around a control that has keyboard focus, in the focus-ring
// colour of both appearances:
//   FocusRing { shown: root.visualFocus; radius: Units.radiusS }
// It fills its parent and stands off it by the ring's gap, or lies just
// inside it (`inside`) where a list clips its rows; it takes no input.
Rectangle {
    property bool shown: false
    property bool inside: false

    anchors.fill: parent
    anchors.margins: inside ? 0 : -(Units.focusRingGap + Units.focusRingWidth)
    z: 10
    visible: shown
    color: "transparent"
    radius: Units.radiusS + Units.focusRingGap
    border.width: Units.focusRingWidth
    border.color: AppAppearance.focusRingColor
    Accessible.ignored: true
}
