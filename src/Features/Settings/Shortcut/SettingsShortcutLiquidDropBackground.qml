import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Settings

// Light frosted glass without backdrop blur: a near-opaque white base, a
// sheen fading downward and a fine edge, over a soft shadow.
Item {
    id: root

    property real cornerRadius: 18
    readonly property SettingsShortcutColors colors: SettingsShortcutColors {}

    // The drop shadow: widening, fading outlines 12 points below the card.
    ShadowRing { spread: 2; strength: 0.5 }
    ShadowRing { spread: 6; strength: 0.32 }
    ShadowRing { spread: 10; strength: 0.18 }
    ShadowRing { spread: 14; strength: 0.08 }

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1
        radius: root.cornerRadius
        color: Qt.rgba(1, 1, 1, 0.34)
    }
    // The frosted material under the glass follows the appearance; the glass
    // tints over it stay light in both.
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: AppAppearance.controlBackgroundColor
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: root.colors.glassBase
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0.0; color: root.colors.glassHighlight }
            GradientStop { position: 0.33; color: Qt.rgba(1, 1, 1, 0.24) }
            GradientStop { position: 0.66; color: Qt.rgba(1, 1, 1, 0.08) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(0.30, 0.34, 0.42, 0.16)
    }

    component ShadowRing: Rectangle {
        id: ring
        required property real spread
        required property real strength
        x: -ring.spread
        y: 12 - ring.spread
        width: (ring.parent ? ring.parent.width : 0) + 2 * ring.spread
        height: (ring.parent ? ring.parent.height : 0) + 2 * ring.spread
        radius: 18 + ring.spread
        color: "transparent"
        border.width: 4
        border.color: Qt.rgba(0.18, 0.22, 0.30, 0.18 * ring.strength)
    }
}
