import QtQuick
import Zorvath.DesignSystem

// Content that shows while `isExpanded` and takes no height otherwise: it
// fades in while the widget grows and vanishes at once when collapsed. The
// caller owns the flag and whatever control flips it.
Item {
    id: root

    required property bool isExpanded
    property real spacing: Units.spacingS
    default property alias content: children.data

    implicitWidth: children.implicitWidth
    implicitHeight: children.height
    // Once shrunk away it leaves the layout, so no spacing stays for it.
    visible: root.isExpanded || root.implicitHeight > 0
    clip: true

    Behavior on implicitHeight {
        NumberAnimation { duration: Units.durationCollapse; easing.type: Easing.InOutQuad }
    }

    CollapsibleChildColumn {
        id: children
        width: root.width
        isExpanded: root.isExpanded
        spacing: root.spacing
    }
}
