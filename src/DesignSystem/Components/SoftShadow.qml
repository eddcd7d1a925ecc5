pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.DesignSystem

// A soft black shadow for a rounded card, drawn as widening rings of falling
// strength (no effect pass). Fill the card's place and put it below the card.
Item {
    id: root

    // How far the shadow spreads past the card's edge.
    property real blurRadius: 8
    property real cornerRadius: 0
    property real offsetX: 0
    property real offsetY: 0
    // The shadow's opacity where it is densest.
    property real strength: 0.1

    readonly property int ringCount: Math.max(1, Math.ceil(root.blurRadius / 2))
    readonly property real ringStep: root.blurRadius / root.ringCount

    Repeater {
        model: root.ringCount
        delegate: Rectangle {
            required property int index
            readonly property real spread: index * root.ringStep
            x: root.offsetX - spread
            y: root.offsetY - spread
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: root.cornerRadius + spread
            // The rings' strengths add up to the shadow's full strength under the card.
            color: AppAppearance.fixedBlack(2 * root.strength / (root.ringCount + 1) * (1 - index / root.ringCount))
        }
    }
}
