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

        // The chip is made from its file when a chat first has a title, then kept.
        FileLoader {
            id: titleChip
            objectName: "sessionTitleChipItem"
            Layout.maximumWidth: parent.width - accessory.width - 2 * Units.spacingM
            visible: root.windowState.sessionTitle.length > 0
            file: Qt.resolvedUrl("SessionTitleUserMessagesPopover.qml")
            isWanted: root.windowState.sessionTitle.length > 0
            keepsItem: true
            initialProperties: ({
                title: Qt.binding(() => root.windowState.sessionTitle),
                messages: Qt.binding(() => root.windowState.userMessages)
            })
        }
        Connections {
            target: titleChip.item as SessionTitleUserMessagesPopover
            function onTapMessage(messageId: string) { root.windowState.requestedUserMessageJumpId = messageId }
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
