import QtQuick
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

    TitleBarIconButton {
        objectName: "terminalToggle"
        symbol: "terminal"
        tooltip: I18n.t("workspace.inspector.toggleTerminal")
        isOn: root.isTerminalOpen
        onClicked: root.toggleTerminal()
    }
    TitleBarIconButton {
        objectName: "inspectorToggle"
        symbol: "sidebar.right"
        tooltip: I18n.t("workspace.inspector.toggle")
        isOn: root.isExpanded
        onClicked: root.toggle()
    }
}
