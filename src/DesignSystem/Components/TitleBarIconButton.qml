import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem

// A symbol button of the main window's title bar, tinted while what it
// toggles is on, with its name as tooltip.
ToolButton {
    id: button

    required property string symbol
    required property string tooltip
    property bool isOn: false

    Layout.preferredWidth: Units.controlHeightM
    Layout.preferredHeight: Units.controlHeightM
    focusPolicy: Qt.TabFocus
    Accessible.name: button.tooltip
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    background: Rectangle {
        radius: Units.radiusS
        color: button.isOn ? AppAppearance.selectionBackgroundColor
                           : (button.hovered ? AppAppearance.hoverBackgroundColor : "transparent")
    }
    contentItem: SymbolIcon {
        name: button.symbol
        color: button.isOn ? AppAppearance.accentColor : AppAppearance.secondaryLabelColor
        implicitWidth: Units.iconM
        implicitHeight: Units.iconM
    }
    FocusRing { shown: button.visualFocus }
    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: button.tooltip
    }
}
