import QtQuick
import Zorvath.DesignSystem
import Zorvath.Localization

// The terminal and inspector buttons at the trailing end of the title bar.
// Their tooltips say what a click does now; the sidebar button closes the
// inspector while it counts as open.
Row {
    id: root

    required property bool isTerminalOpen
    required property bool isExpanded

    signal toggleTerminal()
    signal toggle()
    signal close()

    spacing: Units.spacingXS

    TitleBarIconButton {
        objectName: "terminalToggle"
        symbol: "terminal"
        tooltip: root.isTerminalOpen ? I18n.t("dashboard.tooltip.hideTerminal") : I18n.t("dashboard.tooltip.showTerminal")
        isOn: root.isTerminalOpen
        onClicked: root.toggleTerminal()
    }
    TitleBarIconButton {
        objectName: "inspectorToggle"
        symbol: "sidebar.right"
        tooltip: root.isExpanded ? I18n.t("dashboard.tooltip.hideOutputs") : I18n.t("dashboard.tooltip.showOutputs")
        onClicked: {
            if (root.isExpanded)
                root.close()
            else
                root.toggle()
        }
    }
}
