import QtQuick
import Zorvath.DesignSystem

// Replaces the pointer, while it is over this view, by a dot that follows it
// exactly and a ring that trails it. Clicks pass through to what lies below.
Item {
    id: root

    property real dotSize: 5
    property real ringSize: 20
    property real smoothing: 0.18
    property color dotColor: AppAppearance.fixedWhite(1)
    property color ringColor: AppAppearance.fixedWhite(0.74)
    // Rectangles in this view's coordinates where the effect is off.
    property var disabledFrames: []
    property bool isEffectEnabled: true

    property point targetPointerLocation: Qt.point(0, 0)
    property point ringLocation: Qt.point(0, 0)
    property bool hasTarget: false
    readonly property bool isOverlayShown: hasTarget

    function isInDisabledFrame(point) {
        for (const frame of disabledFrames) {
            if (point.x >= frame.x - 2 && point.x <= frame.x + frame.width + 2
                    && point.y >= frame.y - 2 && point.y <= frame.y + frame.height + 2)
                return true
        }
        return false
    }

    function pointerMoved(point) {
        const inside = point.x >= 0 && point.y >= 0 && point.x <= width && point.y <= height
        if (!isEffectEnabled || !inside || isInDisabledFrame(point)) {
            hideOverlay()
            return
        }
        targetPointerLocation = point
        if (!hasTarget)
            ringLocation = point
        hasTarget = true
        if (!ringTimer.running && distance(ringLocation, targetPointerLocation) > 0.5)
            ringTimer.start()
    }

    function distance(a, b) {
        return Math.hypot(a.x - b.x, a.y - b.y)
    }

    function advanceRing() {
        if (!hasTarget) {
            ringTimer.stop()
            return
        }
        const next = Qt.point(ringLocation.x + smoothing * (targetPointerLocation.x - ringLocation.x),
                              ringLocation.y + smoothing * (targetPointerLocation.y - ringLocation.y))
        if (distance(next, targetPointerLocation) <= 0.5) {
            ringLocation = targetPointerLocation
            ringTimer.stop()
        } else {
            ringLocation = next
        }
    }

    function hideOverlay() {
        hasTarget = false
        ringTimer.stop()
    }

    Timer {
        id: ringTimer
        interval: 16
        repeat: true
        onTriggered: root.advanceRing()
    }

    HoverHandler {
        id: hover
        // Unset while the dot is hidden, so the views below choose the pointer.
        cursorShape: root.hasTarget ? Qt.BlankCursor : undefined
        onPointChanged: if (hovered) root.pointerMoved(point.position)
        onHoveredChanged: if (!hovered) root.hideOverlay()
    }

    Connections {
        target: root.Window.window
        function onActiveChanged() {
            if (!root.Window.window.active)
                root.hideOverlay()
        }
    }

    Rectangle {
        objectName: "ring"
        visible: root.hasTarget
        width: root.ringSize
        height: root.ringSize
        radius: width / 2
        x: root.ringLocation.x - width / 2
        y: root.ringLocation.y - height / 2
        color: "transparent"
        border.color: root.ringColor
        border.width: 1
    }

    Rectangle {
        objectName: "dot"
        visible: root.hasTarget
        width: root.dotSize
        height: root.dotSize
        radius: width / 2
        x: root.targetPointerLocation.x - width / 2
        y: root.targetPointerLocation.y - height / 2
        color: root.dotColor
    }
}
