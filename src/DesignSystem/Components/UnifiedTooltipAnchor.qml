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
    readonly property alias isHovering: hover.hovered

    // What the tooltip describes takes its title as its accessible name; with
    // no title it has its own name back. Set by hand, not by a Binding: that
    // is an object and three bindings for each of the window's many anchors.
    property Item namedItem: null
    property string namedItemOwnName
    function nameItem() {
        const wanted = anchor.namesItsItem && anchor.title !== "" ? anchor.parent : null
        if (anchor.namedItem !== null && anchor.namedItem !== wanted)
            anchor.namedItem.Accessible.name = anchor.namedItemOwnName
        if (wanted !== null && wanted !== anchor.namedItem)
            anchor.namedItemOwnName = wanted.Accessible.name
        anchor.namedItem = wanted
        if (wanted !== null)
            wanted.Accessible.name = anchor.title
    }
    Component.onCompleted: {
        anchor.nameItem()
        anchor.titleChanged.connect(anchor.nameItem)
        anchor.namesItsItemChanged.connect(anchor.nameItem)
    }

    // The handlers connected while hovered may still run as the anchor goes.
    function present() {
        if (!anchor)
            return
        if (anchor.anchorId === "")
            anchor.anchorId = UnifiedTooltipPresenter.makeAnchorId()
        if (anchor.Window.window)
            UnifiedTooltipPresenter.show({ "title": anchor.title, "detail": anchor.detail, "shortcut": anchor.shortcut },
                                         anchor.placement, anchor.anchorId, anchor)
    }
    function hideWhenHidden() {
        if (anchor && !anchor.visible)
            UnifiedTooltipPresenter.hide(anchor.anchorId)
    }
    // While hovered, a new text or frame shows the tooltip again. The
    // handlers are connected only then: layouts move every anchor many times
    // while a window is built.
    function followWhileHovered(hovered: bool) {
        const changes = [anchor.titleChanged, anchor.detailChanged, anchor.shortcutChanged, anchor.placementChanged,
                         anchor.widthChanged, anchor.heightChanged, anchor.xChanged, anchor.yChanged]
        for (const change of changes) {
            if (hovered)
                change.connect(anchor.present)
            else
                change.disconnect(anchor.present)
        }
        if (hovered)
            anchor.visibleChanged.connect(anchor.hideWhenHidden)
        else
            anchor.visibleChanged.disconnect(anchor.hideWhenHidden)
    }

    HoverHandler {
        id: hover
        onHoveredChanged: {
            anchor.followWhileHovered(hovered)
            if (hovered)
                anchor.present()
            else
                UnifiedTooltipPresenter.hide(anchor.anchorId)
        }
    }
}
