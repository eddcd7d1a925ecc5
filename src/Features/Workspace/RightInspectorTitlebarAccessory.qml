import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The terminal and inspector buttons at the trailing end of the title bar.
RowLayout {
    id: root

    required property bool isTerminalOpen
    required property bool isExpanded

    signal toggleTerminal()
    signal toggle()

    spacing: Units.spacingXS

    component AccessoryButton: ToolButton {
        id: button
        required property string symbol
        required property string tooltip
        required property bool isOn

        Layout.preferredWidth: Units.controlHeightM
        Layout.preferredHeight: Units.controlHeightM
        Accessible.name: button.tooltip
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
        UnifiedTooltipAnchor {
            anchors.fill: parent
            title: button.tooltip
        }
    }

    AccessoryButton {
        objectName: "terminalToggle"
        symbol: "terminal"
        tooltip: I18n.t("workspace.inspector.toggleTerminal")
        isOn: root.isTerminalOpen
        onClicked: root.toggleTerminal()
    }
    AccessoryButton {
        objectName: "inspectorToggle"
        symbol: "sidebar.right"
        tooltip: I18n.t("workspace.inspector.toggle")
        isOn: root.isExpanded
        onClicked: root.toggle()
    }
}
