import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A plain icon button with the app's tooltip, as the provider cards use them.
AbstractButton {
    id: button

    required property string symbol
    required property string tooltip
    property color symbolColor: AppAppearance.secondaryLabelColor
    property color fillColor: "transparent"
    property int symbolSize: Units.iconXS

    implicitWidth: Units.controlHeightS
    implicitHeight: Units.controlHeightS
    hoverEnabled: true
    opacity: enabled ? 1 : 0.4
    focusPolicy: Qt.TabFocus
    Accessible.name: button.tooltip
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    background: Rectangle {
        radius: width / 2
        color: button.hovered && button.fillColor.a === 0 ? AppAppearance.hoverBackgroundColor : button.fillColor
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

    FocusRing { shown: button.visualFocus; radius: width / 2 + Units.focusRingGap }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: button.tooltip
    }
}
