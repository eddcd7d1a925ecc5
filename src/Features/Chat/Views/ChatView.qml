import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard

// The chat page: the timeline of the selected chat with the composer under
// it, or the greeting while the chat is empty, and the terminal panel below.
// The main window keeps one for the dashboard's lifetime.
Rectangle {
    id: root

    required property DashboardViewModel dashboard
    // Set by the main window to jump to one of the chat's user messages.
    property string requestedUserMessageJumpId: ""
    property bool terminalOpen: false
    property real terminalHeight: 120

    readonly property int columnMaxWidth: 820
    readonly property bool isEmpty: dashboard.currentMessageCount === 0
    readonly property alias timeline: timeline

    color: AppAppearance.windowBackgroundColor

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ChatEmptySurface {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.isEmpty
            columnMaxWidth: root.columnMaxWidth
        }

        ChatTimelineSurface {
            id: timeline
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !root.isEmpty
            timelineModel: root.dashboard.timeline
            columnMaxWidth: root.columnMaxWidth
            onRetryConnection: messageId => root.dashboard.chatViewModel.retryChatConnection(messageId)
        }

        ChatComposerSlot {
            Layout.fillWidth: true
            Layout.maximumWidth: root.columnMaxWidth
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            Layout.bottomMargin: Units.spacingL
            visible: !root.isEmpty
        }

        TerminalPanelView {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            Layout.bottomMargin: Units.spacingL
            visible: root.terminalOpen
            terminalHeight: root.terminalHeight
            onHeightRequested: height => root.terminalHeight = height
            onCloseRequested: root.terminalOpen = false
        }
    }

    // Window-wide keys reach the chat only while its page is shown.
    Shortcut {
        sequence: "Ctrl+End"
        enabled: root.visible && !root.isEmpty
        onActivated: timeline.jumpToBottom()
    }

    onRequestedUserMessageJumpIdChanged: {
        if (requestedUserMessageJumpId === "")
            return
        timeline.jumpToUserMessage(requestedUserMessageJumpId)
        requestedUserMessageJumpId = ""
    }

    Connections {
        target: root.dashboard
        function onCurrentActiveSessionIdChanged() {
            if (root.dashboard.consumeSuppressNextSessionSwitchBottomScroll())
                timeline.settleAfterSuppressedSwitch()
            else
                timeline.scheduleSessionSwitchScrollToBottom()
        }
    }

    Connections {
        target: root.dashboard.sessionNavigationViewModel.state
        function onSelectedAgentIdChanged() {
            root.terminalOpen = false
        }
    }
}
