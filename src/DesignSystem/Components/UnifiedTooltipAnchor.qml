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
    // Made at the first hover: a window's start makes many anchors and shows
    // no tooltip.
    property string anchorId: ""
    readonly property bool isHovering: hover.hovered

    // What the tooltip describes takes its title as its accessible name.
    Binding {
        target: anchor.parent
        property: "Accessible.name"
        value: anchor.title
        when: anchor.namesItsItem && anchor.parent !== null && anchor.title !== ""
    }

    function present() {
        if (anchor.anchorId === "")
            anchor.anchorId = UnifiedTooltipPresenter.makeAnchorId()
        if (anchor.Window.window)
            UnifiedTooltipPresenter.show({ "title": anchor.title, "detail": anchor.detail, "shortcut": anchor.shortcut },
                                         anchor.placement, anchor.anchorId, anchor)
    }

    // While hovered, a new text or frame shows the tooltip again. The
    // handlers listen only then: layouts move every anchor many times while
    // a window is built.
    Connections {
        target: anchor
        enabled: hover.hovered
        function onTitleChanged() { anchor.present() }
        function onDetailChanged() { anchor.present() }
        function onShortcutChanged() { anchor.present() }
        function onPlacementChanged() { anchor.present() }
        function onWidthChanged() { anchor.present() }
        function onHeightChanged() { anchor.present() }
        function onXChanged() { anchor.present() }
        function onYChanged() { anchor.present() }
        function onVisibleChanged() {
            if (!anchor.visible)
                UnifiedTooltipPresenter.hide(anchor.anchorId)
        }
    }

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
