import QtQuick
import Zorvath.DesignSystem

// A thin bar that resizes the terminal panel above which it sits.
Item {
    id: root

    property real terminalHeight: 120
    signal heightRequested(real height)

    implicitHeight: Units.spacingXS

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
            root.heightRequested(Math.max(80, Math.min(500, startHeight - (y - startY))))
        }
    }
}
