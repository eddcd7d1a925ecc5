import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A small symbol button of the editor's header and find bar, with its tooltip.
ToolButton {
    id: button

    required property string symbol
    required property string tooltip
    property color symbolColor: AppAppearance.secondaryLabelColor
    property real symbolSize: Units.iconS

    implicitWidth: Units.controlHeightS
    implicitHeight: Units.controlHeightS
    focusPolicy: Qt.NoFocus
    Accessible.name: button.tooltip
    background: Rectangle {
        radius: Units.radiusS
        color: button.hovered ? AppAppearance.hoverBackgroundColor : "transparent"
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: button.symbolSize
            height: button.symbolSize
            name: button.symbol
            color: button.symbolColor
        }
    }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: button.tooltip
    }
}
