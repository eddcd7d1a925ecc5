import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Chat
import Zorvath.Features.Chat.Terminal
import Zorvath.Features.Markdown

// The chat page: the timeline of the selected chat with the composer under
// it, or the greeting while the chat is empty, and the terminal panel below.
// The main window keeps one for the dashboard's lifetime.
Rectangle {
    id: root

    required property ChatPageViewModel page
    // Shared by the answers' web views; without it rich answers use the Markdown view.
    property MarkdownWebContext webContext: null
    // Whether the chat is the page shown: its keys act only then.
    property bool pageShowing: true
    // The window's terminal panel below the chat: whether it is open, where its shell starts and its height.
    property bool terminalOpen: false
    property string terminalWorkspacePath: ""
    property real terminalHeight: 120
    // Keeps the panel's shell while this view is rebuilt; null gives the panel a shell of its own.
    property TerminalSessionHost terminalSessions: null

    readonly property int columnMaxWidth: 820
    // The terminal panel's place at full reveal.
    readonly property real terminalSlotHeight: terminal.implicitHeight + Units.spacingL
    readonly property bool isEmpty: page.timeline.currentMessageCount === 0
    // The ChatTimelineSurface, made the first time the chat has messages; null before.
    readonly property Item timeline: timelineHost.item as Item
    // Both composers share one draft; the focus goes to the one on screen.
    readonly property ChatComposerViewModel visibleComposer: isEmpty ? (emptySurface.item as ChatEmptySurface)?.composer ?? null
                                                                     : (timelineComposer.item as ChatComposerCard)?.composer ?? null
    // Whether the last chat switch asked to keep the scroll where it is.
    property bool switchKeepsScroll: false

    // How far the terminal panel is in, 0 to 1; it follows terminalOpen once
    // the change that caused it has settled (see settleTerminalPanel).
    property real terminalReveal: 0
    property int terminalRevealDuration: root.terminalRevealDefaultDuration
    property bool agentChangePending: false
    readonly property int terminalRevealDefaultDuration: 180
    readonly property int terminalRevealAgentChangeDuration: 250

    signal terminalHeightRequested(real height)
    signal terminalCloseRequested()

    // Run after the current change has settled, so a close caused by a change
    // of agent is known as such whatever order the two arrive in.
    function settleTerminalPanel() {
        root.terminalRevealDuration = root.agentChangePending && !root.terminalOpen
            ? root.terminalRevealAgentChangeDuration : root.terminalRevealDefaultDuration
        root.agentChangePending = false
        root.terminalReveal = root.terminalOpen ? 1 : 0
    }

    onTerminalOpenChanged: settleTerminalLater.restart()
    // The workspace is the selected agent's: when it changes another agent
    // was chosen, and the terminal that choice closes leaves more slowly.
    onTerminalWorkspacePathChanged: {
        root.agentChangePending = true
        settleTerminalLater.restart()
    }
    // A window rebuilt with the terminal open shows it at once.
    Component.onCompleted: {
        root.terminalReveal = root.terminalOpen ? 1 : 0
        terminalRevealBehavior.enabled = true
    }

    Timer {
        id: settleTerminalLater
        interval: 0
        onTriggered: root.settleTerminalPanel()
    }

    Behavior on terminalReveal {
        id: terminalRevealBehavior
        enabled: false
        NumberAnimation {
            duration: root.terminalRevealDuration
            easing.type: Easing.InOutQuad
        }
    }

    // The timeline shows the chat switched to at its newest messages; a
    // timeline made after the switch does so when made.
    function showSwitchedChat() {
        const surface = timelineHost.item as ChatTimelineSurface
        if (!surface)
            return
        const chat = root.page.timeline
        surface.beginRenderObservation(chat.currentActiveSessionId, chat.currentMessageCount)
        if (root.switchKeepsScroll)
            surface.settleAfterSuppressedSwitch()
        else
            surface.showSwitchedChatAtBottom()
    }

    function followChatBottom() {
        (timelineHost.item as ChatTimelineSurface)?.followBottomFromUserAction()
    }

    color: AppAppearance.windowBackgroundColor

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The greeting is made from its file the first time the chat is
        // empty, then kept, so a start on a chat with messages builds none,
        // not even while that chat is still being read.
        FileLoader {
            id: emptySurface
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.isEmpty
            file: Qt.resolvedUrl("ChatEmptySurface.qml")
            isWanted: root.isEmpty && !root.page.restoringChatWithMessages
            keepsItem: true
            initialProperties: ({
                page: root.page,
                columnMaxWidth: root.columnMaxWidth
            })
        }
        Connections {
            target: emptySurface.item as ChatEmptySurface
            function onSent() { root.followChatBottom() }
        }

        // The timeline and its composer are made from their files the first
        // time the chat has messages, then kept, so an empty chat builds
        // neither.
        FileLoader {
            id: timelineHost
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !root.isEmpty
            file: Qt.resolvedUrl("ChatTimelineSurface.qml")
            isWanted: !root.isEmpty
            keepsItem: true
            initialProperties: ({
                objectName: "chatTimeline",
                timelineModel: root.page.timeline.model,
                webContext: Qt.binding(() => root.webContext),
                columnMaxWidth: root.columnMaxWidth,
                keysActive: Qt.binding(() => root.pageShowing),
                sessionId: Qt.binding(() => root.page.timeline.currentActiveSessionId),
                messageCount: Qt.binding(() => root.page.timeline.currentMessageCount),
                hiddenEarlierCount: Qt.binding(() => root.page.timeline.hiddenEarlierCount)
            })
            onLoaded: root.showSwitchedChat()
        }
        Connections {
            target: timelineHost.item as ChatTimelineSurface
            function onLoadEarlierRequested() { root.page.timeline.loadEarlierMessages() }
            function onRetryConnection(messageId: string) { root.page.chat.retryChatConnection(messageId) }
            function onConfirmEditResend(messageId: string, text: string) {
                root.page.rewind.rewindToMessage(messageId, text)
            }
            function onOpenFileReference(path: string) { root.page.previewFileInInspector(path) }
            // The inline editor takes the focus itself; the composer gets it back once the editor is gone.
            function onInlineEditingChanged(editing: bool) {
                if (editing)
                    refocusComposer.stop()
                else
                    refocusComposer.restart()
            }
        }

        FileLoader {
            id: timelineComposer
            Layout.fillWidth: true
            Layout.maximumWidth: root.columnMaxWidth
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            Layout.bottomMargin: Units.spacingL
            visible: !root.isEmpty
            file: Qt.resolvedUrl("../Composer/ChatComposerCard.qml")
            isWanted: !root.isEmpty
            keepsItem: true
            initialProperties: ({
                objectName: "chatComposer",
                page: root.page
            })
        }
        Connections {
            target: timelineComposer.item as ChatComposerCard
            function onFollowChatBottomRequested() { root.followChatBottom() }
        }

        // The terminal panel's place: it grows from the bottom edge as the
        // panel slides in and fades, and shrinks as it leaves, so the chat
        // above eases to its new height with it.
        Item {
            id: terminalSlot
            objectName: "terminalSlot"
            Layout.fillWidth: true
            // Always laid out, so the terminal has its width before it first shows.
            Layout.preferredHeight: root.terminalSlotHeight * root.terminalReveal

            // Made from its file when first opened, then kept and hidden while closed.
            FileLoader {
                id: terminal
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: Units.spacingL
                anchors.rightMargin: Units.spacingL
                visible: root.terminalReveal > 0
                opacity: root.terminalReveal
                file: Qt.resolvedUrl("TerminalPanelView.qml")
                isWanted: root.terminalOpen
                keepsItem: true
                initialProperties: ({
                    open: Qt.binding(() => root.terminalOpen),
                    workspacePath: Qt.binding(() => root.terminalWorkspacePath),
                    terminalHeight: Qt.binding(() => root.terminalHeight),
                    sessions: Qt.binding(() => root.terminalSessions)
                })
            }
        }
        Connections {
            target: terminal.item as TerminalPanelView
            function onHeightRequested(height: real) { root.terminalHeightRequested(height) }
            function onCloseRequested() { root.terminalCloseRequested() }
        }
    }

    // The composer's keys and the copy key, while the chat is the page shown.
    ChatKeyMonitor {
        window: root.Window.window
        active: root.pageShowing
        composer: root.visibleComposer
        selectionRegistry: root.webContext ? root.webContext.selectionRegistry : null
    }

    // Hands the focus to the composer on screen shortly after an inline edit or a prefill.
    Timer {
        id: refocusComposer
        interval: 50
        onTriggered: root.visibleComposer.requestFocus()
    }

    // A chat switched to while empty, as a new chat is, is there to be typed
    // in: its composer takes the focus once the switch has settled.
    Timer {
        id: focusEmptyChat
        interval: 50
        onTriggered: {
            if (root.pageShowing && root.isEmpty && root.visibleComposer)
                root.visibleComposer.requestFocus()
        }
    }

    Connections {
        target: root.page.rewind
        // Another part of the app puts a text into the composer; an empty prefill is none.
        function onComposerPrefillChanged() {
            const text = root.page.rewind.composerPrefill
            if (text === "")
                return
            root.page.rewind.composerPrefill = ""
            root.visibleComposer.prefill(text)
            // A rewind may empty the chat in the same pass: the composer that ends up shown gets the focus.
            refocusComposer.restart()
        }
    }
    Connections {
        target: root.page.timeline
        function onCurrentActiveSessionIdChanged() {
            root.switchKeepsScroll = root.page.consumeSuppressNextSessionSwitchBottomScroll()
            root.showSwitchedChat()
            focusEmptyChat.restart()
        }
    }

    // The alert of a failed edit-and-resend, made at the first failure.
    FileLoader {
        anchors.fill: parent
        file: Qt.resolvedUrl("RewindFailedAlert.qml")
        isWanted: root.page.rewind.error !== ""
        keepsItem: true
        initialProperties: ({ rewind: root.page.rewind })
    }
}
