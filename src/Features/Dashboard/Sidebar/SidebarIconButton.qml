import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// A small symbol button of the sidebar with a title-only tooltip.
AbstractButton {
    id: button

    required property string symbol
    required property string tooltip
    property color tint: AppAppearance.secondaryLabelColor

    implicitWidth: Units.iconL
    implicitHeight: Units.iconL
    hoverEnabled: true
    Accessible.name: tooltip
    focusPolicy: Qt.TabFocus
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    FocusRing { shown: button.visualFocus; radius: Units.radiusS }

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            width: Units.fontCaption
            height: Units.fontCaption
            name: button.symbol
            color: button.tint
        }
    }
    background: Rectangle {
        radius: Units.radiusS
        color: button.hovered ? AppAppearance.hoverBackgroundColor : "transparent"
    }

    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: button.tooltip
    }
}
