import QtQuick
import Zorvath.DesignSystem

// A small icon button of a message's action row, with a tooltip.
Item {
    id: icon

    required property string systemName
    required property color tint
    required property string help

    signal activated()

    implicitWidth: 22
    implicitHeight: 16
    Accessible.role: Accessible.Button
    Accessible.name: help
    // A keyboard and screen-reader button: Tab reaches it, Return and Space press it.
    activeFocusOnTab: true
    Accessible.onPressAction: icon.activated()
    Keys.onReturnPressed: icon.activated()
    Keys.onEnterPressed: icon.activated()
    Keys.onSpacePressed: icon.activated()

    FocusRing { shown: icon.activeFocus; radius: Units.radiusS }

    Rectangle {
        anchors.fill: parent
        radius: Units.radiusS + Units.spacingXXS
        color: pointer.hovered ? Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.12 : 0.08) : "transparent"
        Behavior on color { ColorAnimation { duration: Units.durationFast } }
    }
    SymbolIcon {
        anchors.centerIn: parent
        width: Units.fontSmall
        height: Units.fontSmall
        name: icon.systemName
        color: icon.tint
    }
    HoverHandler {
        id: pointer
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: icon.activated()
    }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: icon.help
    }
}
