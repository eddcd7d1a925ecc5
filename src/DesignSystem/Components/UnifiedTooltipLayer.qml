import QtQuick
import Zorvath.DesignSystem

// The window's tooltip surface: place one at the top of each window.
Item {
    id: layer
    anchors.fill: parent
    z: 10000

    UnifiedTooltipBubble {
        id: bubble
        Component.onCompleted: UnifiedTooltipPresenter.registerBubble(bubble)
    }
}
