import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Features.Workspace
import Zorvath.Localization

// The bar over the page area: the open chat's title chip on the leading side,
// the terminal and inspector buttons on the trailing side while the chat page
// shows, and the help button on every page. No separator line parts it from
// the content.
Rectangle {
    id: root

    required property DashboardWindowState windowState

    readonly property InspectorColumnState inspector: root.windowState.inspector

    signal helpRequested()

    implicitHeight: Units.controlHeightL + 2 * Units.spacingS
    color: AppAppearance.windowBackgroundColor

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Units.spacingL
        anchors.rightMargin: Units.spacingM
        spacing: Units.spacingM

        SessionTitleUserMessagesPopover {
            objectName: "sessionTitleChipItem"
            Layout.maximumWidth: parent.width - accessory.width - 2 * Units.spacingM
            visible: root.windowState.sessionTitle.length > 0
            title: root.windowState.sessionTitle
            messages: root.windowState.userMessages
            onTapMessage: messageId => root.windowState.requestedUserMessageJumpId = messageId
        }

        Item { Layout.fillWidth: true }

        TitleBarIconButton {
            objectName: "helpButton"
            symbol: "questionmark.circle"
            tooltip: I18n.t("help.window.open") + " (F1)"
            onClicked: root.helpRequested()
        }

        RightInspectorTitlebarAccessory {
            id: accessory
            objectName: "inspectorAccessory"
            visible: root.windowState.chatPageShowing
            isTerminalOpen: root.windowState.terminalOpen
            isExpanded: root.inspector.isExpanded
            onToggleTerminal: root.windowState.terminalOpen = !root.windowState.terminalOpen
            onToggle: root.inspector.toggle()
            onClose: root.inspector.hide(true)
        }
    }
}
