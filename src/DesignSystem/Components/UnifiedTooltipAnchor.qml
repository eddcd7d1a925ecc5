import QtQuick
import Zorvath.DesignSystem

// Gives the item it fills a tooltip:
//   UnifiedTooltipAnchor { anchors.fill: parent; title: I18n.t("...") }
// It watches the pointer only; clicks, scrolling and dragging reach the item.
// Nothing is computed until the pointer comes: a window holds many anchors
// and shows at most one tooltip.
Item {
    id: anchor

    property string title
    property var detail: undefined
    property var shortcut: undefined
    property int placement: UnifiedTooltipPresenter.Standard
    // False where the title is no name, such as a full file path.
    property bool namesItsItem: true
    readonly property string anchorId: UnifiedTooltipPresenter.makeAnchorId()
    readonly property bool isHovering: hover.hovered

    // What the tooltip describes takes its title as its accessible name.
    Binding {
        target: anchor.parent
        property: "Accessible.name"
        value: anchor.title
        when: anchor.namesItsItem && anchor.parent !== null && anchor.title !== ""
    }

    function present() {
        if (anchor.Window.window)
            UnifiedTooltipPresenter.show({ "title": anchor.title, "detail": anchor.detail, "shortcut": anchor.shortcut },
                                         anchor.placement, anchor.anchorId, anchor)
    }

    // While hovered, a new text or frame shows the tooltip again. The
    // checks stay in the handlers: layouts move every anchor many times
    // while a window is built.
    onTitleChanged: if (hover.hovered) present()
    onDetailChanged: if (hover.hovered) present()
    onShortcutChanged: if (hover.hovered) present()
    onPlacementChanged: if (hover.hovered) present()
    onWidthChanged: if (hover.hovered) present()
    onHeightChanged: if (hover.hovered) present()
    onXChanged: if (hover.hovered) present()
    onYChanged: if (hover.hovered) present()
    onVisibleChanged: if (!visible) UnifiedTooltipPresenter.hide(anchorId)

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
