import QtQuick
import Zorvath.DesignSystem

// The ring drawn around a control that has keyboard focus, in the focus-ring
// colour of both appearances:
//   FocusRing { shown: root.visualFocus; radius: Units.radiusS }
// It fills its parent and stands off it by the ring's gap, or lies just
// inside it (`inside`) where a list clips its rows; it takes no input.
// The ring itself is made the first time it shows, then kept: a window holds
// many controls and few of them ever get the keyboard's focus.
FileLoader {
    id: ring

    property alias shown: ring.isWanted
    property bool inside: false
    property real radius: Units.radiusS + Units.focusRingGap

    file: "qrc:/qt/qml/Zorvath/DesignSystem/Components/FocusRingShape.qml"
    keepsItem: true
    anchors.fill: parent
    anchors.margins: inside ? 0 : -(Units.focusRingGap + Units.focusRingWidth)
    z: 10
}
