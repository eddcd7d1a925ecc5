import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// An invisible button over a header, row or link drawn from plain items: it
// takes the click, the keyboard (Tab, then Return or Space) and a screen
// reader's press, under the name it is given:
//   PressableArea { anchors.fill: parent; text: root.title; expandable: true; expanded: root.isOpen; onClicked: ... }
// Qt 6.4 has no expanded state, so a disclosure reads as a toggle that is on
// while open. The ring lies inside (`ringInside`) where the parent clips.
AbstractButton {
    id: area

    property bool expandable: false
    property bool expanded: false
    property bool ringInside: false
    property int ringRadius: Units.radiusS

    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: area.text
    Accessible.checkable: area.expandable
    Accessible.checked: area.expandable && area.expanded
    Accessible.onPressAction: area.clicked()
    Keys.onReturnPressed: area.clicked()
    Keys.onEnterPressed: area.clicked()

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    FocusRing {
        shown: area.visualFocus
        inside: area.ringInside
        radius: area.ringRadius
    }
}
