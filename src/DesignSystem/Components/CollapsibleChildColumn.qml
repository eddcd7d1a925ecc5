import QtQuick
import Zorvath.DesignSystem

// The children of a collapsible row or card: they fade in when shown and
// vanish at once when hidden, taking no height then. The one child
// transition of every collapsible in the app. What is expanded before the
// window's first frame (a start restoring the open chat's agent) shows at
// once: faded, that frame would draw it fully transparent.
Column {
    id: root

    required property bool isExpanded

    visible: root.isExpanded
    height: root.visible ? root.implicitHeight : 0
    clip: true

    onIsExpandedChanged: {
        if (root.isExpanded && root.WindowFirstFrame.hasDrawn())
            fadeIn.restart()
    }

    NumberAnimation {
        id: fadeIn
        target: root
        property: "opacity"
        from: 0
        to: 1
        duration: Units.durationCollapse
        easing.type: Easing.InOutQuad
    }
}
