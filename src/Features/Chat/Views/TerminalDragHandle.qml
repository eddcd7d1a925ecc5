import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// A thin bar that resizes the terminal panel above which it sits, by drag or,
// focused, by the up and down arrows.
Item {
    id: root

    property real terminalHeight: 120
    signal heightRequested(real height)

    readonly property real minimumHeight: 80
    readonly property real maximumHeight: 500
    readonly property real keyStep: 20

    function requestHeight(height) {
        root.heightRequested(Math.max(root.minimumHeight, Math.min(root.maximumHeight, height)))
    }

    implicitHeight: Units.spacingXS
    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.name: I18n.t("accessibility.terminal.resize", "Resize terminal")
    Accessible.onIncreaseAction: root.requestHeight(root.terminalHeight + root.keyStep)
    Accessible.onDecreaseAction: root.requestHeight(root.terminalHeight - root.keyStep)
    Keys.onUpPressed: root.requestHeight(root.terminalHeight + root.keyStep)
    Keys.onDownPressed: root.requestHeight(root.terminalHeight - root.keyStep)

    FocusRing { shown: root.activeFocus; inside: true; radius: 0 }

    MouseArea {
        property real startHeight: 0
        property real startY: 0
        anchors.fill: parent
        cursorShape: Qt.SizeVerCursor
        onPressed: mouse => {
            startHeight = root.terminalHeight
            startY = mapToItem(null, mouse.x, mouse.y).y
        }
        onPositionChanged: mouse => {
            const y = mapToItem(null, mouse.x, mouse.y).y
            root.requestHeight(startHeight - (y - startY))
        }
    }
}
