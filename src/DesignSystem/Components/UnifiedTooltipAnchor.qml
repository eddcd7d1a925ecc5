import QtQuick
import Zorvath.DesignSystem

// Gives the item it fills a tooltip:
//   UnifiedTooltipAnchor { anchors.fill: parent; title: I18n.t("...") }
// It watches the pointer only; clicks, scrolling and dragging reach the item.
Item {
    id: anchor

    property string title
    property var detail: undefined
    property var shortcut: undefined
    property int placement: UnifiedTooltipPresenter.Standard
    readonly property string anchorId: UnifiedTooltipPresenter.makeAnchorId()
    readonly property bool isHovering: hover.hovered

    property var currentContent: null
    property int currentPlacement: UnifiedTooltipPresenter.Standard

    Accessible.name: title

    function content() {
        return { "title": title, "detail": detail, "shortcut": shortcut }
    }

    function sameContent(a, b) {
        return a !== null && b !== null && a.title === b.title && a.detail === b.detail && a.shortcut === b.shortcut
    }

    function configure() {
        const next = content()
        if (sameContent(currentContent, next) && currentPlacement === placement)
            return
        currentContent = next
        currentPlacement = placement
        if (isHovering && anchor.Window.window)
            present()
    }

    function present() {
        if (currentContent !== null)
            UnifiedTooltipPresenter.show(currentContent, currentPlacement, anchorId, anchor)
    }

    function followFrame() {
        if (isHovering && anchor.Window.window)
            present()
    }

    onTitleChanged: configure()
    onDetailChanged: configure()
    onShortcutChanged: configure()
    onPlacementChanged: configure()
    onWidthChanged: followFrame()
    onHeightChanged: followFrame()
    onXChanged: followFrame()
    onYChanged: followFrame()
    onVisibleChanged: if (!visible) UnifiedTooltipPresenter.hide(anchorId)
    Component.onCompleted: configure()

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered)
                anchor.present()
            else
                UnifiedTooltipPresenter.hide(anchor.anchorId)
        }
    }
}
