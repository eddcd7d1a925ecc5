import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A borderless symbol button of the panel, with its name as tooltip.
ToolButton {
    id: root

    required property string symbol
    property string tooltip
    property color tint: AppAppearance.secondaryLabelColor
    property int symbolSize: Units.fontCaption

    implicitWidth: Units.controlHeightS - Units.spacingXS
    implicitHeight: Units.controlHeightS - Units.spacingXS
    padding: 0
    Accessible.name: root.tooltip
    background: Rectangle {
        radius: Units.radiusS
        color: root.hovered ? AppAppearance.hoverBackgroundColor : "transparent"
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: root.symbolSize
            height: root.symbolSize
            name: root.symbol
            color: root.tint
        }
    }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        visible: root.tooltip !== ""
        title: root.tooltip
    }
}
