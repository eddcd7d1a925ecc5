import QtQuick
import QtQuick.Templates as T
import Zorvath.DesignSystem

// The window's tooltip surface: place one in each window. The bubble lives in
// the window's popup overlay, above every Popup and Dialog, so controls inside
// them get their tooltips drawn on top.
Item {
    id: layer
    anchors.fill: parent

    // Attached to the layer, which stays put: it follows the window the layer
    // is shown in, while the surface itself moves into the overlay.
    readonly property Item overlay: T.Overlay.overlay

    Item {
        id: surface
        objectName: "tooltipSurface"
        parent: layer.overlay ?? layer
        anchors.fill: parent
        // Above any popup a view may raise within the overlay.
        z: 1000000

        UnifiedTooltipBubble {
            id: bubble
            Component.onCompleted: UnifiedTooltipPresenter.registerBubble(bubble)
        }
    }
}
