import QtQuick
import Zorvath.DesignSystem

// A plain 26-point icon button of the composer's control row, with a tooltip.
Item {
    id: root

    required property string symbol
    required property string tooltip

    signal clicked()

    implicitWidth: Units.controlHeightS + Units.spacingXXS
    implicitHeight: Units.controlHeightS + Units.spacingXXS
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    // A keyboard and screen-reader button: Tab reaches it, Return and Space press it.
    activeFocusOnTab: true
    Accessible.onPressAction: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    FocusRing { shown: root.activeFocus; radius: Units.radiusM }

    Rectangle {
        anchors.fill: parent
        radius: Units.radiusM
        color: pointer.hovered ? AppAppearance.hoverBackgroundColor : "transparent"
    }
    SymbolIcon {
        anchors.centerIn: parent
        width: Units.fontBody
        height: Units.fontBody
        name: root.symbol
        color: AppAppearance.secondaryLabelColor
    }
    HoverHandler {
        id: pointer
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: root.clicked()
    }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: root.tooltip
    }
}
