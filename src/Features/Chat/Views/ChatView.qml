import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Chat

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

    readonly property int columnMaxWidth: 820
    readonly property bool isEmpty: page.currentMessageCount === 0
    readonly property alias timeline: timeline
    // Both composers share one draft; the focus goes to the one on screen.
    readonly property ChatComposerViewModel visibleComposer: isEmpty ? emptySurface.composer : timelineComposer.composer

    signal terminalHeightRequested(real height)
    signal terminalCloseRequested()

    color: AppAppearance.windowBackgroundColor

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ChatEmptySurface {
            id: emptySurface
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.isEmpty
            page: root.page
            pageShowing: root.pageShowing
            columnMaxWidth: root.columnMaxWidth
            onSent: timeline.followBottomFromUserAction()
        }

        ChatTimelineSurface {
            id: timeline
            objectName: "chatTimeline"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !root.isEmpty
            timelineModel: root.page.timeline
            webContext: root.webContext
            columnMaxWidth: root.columnMaxWidth
            keysActive: root.pageShowing
            sessionId: root.page.currentActiveSessionId
            messageCount: root.page.currentMessageCount
            hiddenEarlierCount: root.page.hiddenEarlierCount
            onLoadEarlierRequested: root.page.loadEarlierMessages()
            onRetryConnection: messageId => root.page.chat.retryChatConnection(messageId)
            onConfirmEditResend: (messageId, text) => root.page.rewindToMessage(messageId, text)
            onOpenFileReference: path => root.page.previewFileInInspector(path)
            // The inline editor takes the focus itself; the composer gets it back once the editor is gone.
            onInlineEditingChanged: editing => editing ? refocusComposer.stop() : refocusComposer.restart()
        }

        ChatComposerCard {
            id: timelineComposer
            objectName: "chatComposer"
            Layout.fillWidth: true
            Layout.maximumWidth: root.columnMaxWidth
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            Layout.bottomMargin: Units.spacingL
            visible: !root.isEmpty
            page: root.page
            pageVisible: root.pageShowing && !root.isEmpty
            onFollowChatBottomRequested: timeline.followBottomFromUserAction()
        }

        TerminalPanelView {
            Layout.fillWidth: true
            Layout.leftMargin: Units.spacingL
            Layout.rightMargin: Units.spacingL
            Layout.bottomMargin: Units.spacingL
            visible: open
            open: root.terminalOpen
            workspacePath: root.terminalWorkspacePath
            terminalHeight: root.terminalHeight
            onHeightRequested: height => root.terminalHeightRequested(height)
            onCloseRequested: root.terminalCloseRequested()
        }
    }

    // Hands the focus to the composer on screen shortly after an inline edit or a prefill.
    Timer {
        id: refocusComposer
        interval: 50
        onTriggered: root.visibleComposer.requestFocus()
    }

    Connections {
        target: root.page
        // Another part of the app puts a text into the composer; an empty prefill is none.
        function onComposerPrefillChanged() {
            const text = root.page.composerPrefill
            if (text === "")
                return
            root.page.composerPrefill = ""
            root.visibleComposer.prefill(text)
            // A rewind may empty the chat in the same pass: the composer that ends up shown gets the focus.
            refocusComposer.restart()
        }
        function onRewindErrorChanged() {
            if (root.page.rewindError !== "")
                rewindAlert.open()
        }
        function onCurrentActiveSessionIdChanged() {
            timeline.beginRenderObservation(root.page.currentActiveSessionId, root.page.currentMessageCount)
            if (root.page.consumeSuppressNextSessionSwitchBottomScroll())
                timeline.settleAfterSuppressedSwitch()
            else
                timeline.showSwitchedChatAtBottom()
        }
    }

    // A failed edit-and-resend; closing the alert in any way clears the error.
    Dialog {
        id: rewindAlert
        objectName: "rewindFailedAlert"
        anchors.centerIn: parent
        modal: true
        width: Math.min(root.width - 2 * Units.spacingXXL, 420)
        closePolicy: Popup.CloseOnEscape
        title: qsTr("回滚失败")
        padding: Units.spacingL
        onClosed: root.page.rewindError = ""

        background: Rectangle {
            radius: Units.radiusL
            color: AppAppearance.cardBackgroundColor
            border.color: AppAppearance.separatorColor
        }
        header: Text {
            padding: Units.spacingL
            bottomPadding: 0
            text: rewindAlert.title
            font.pixelSize: Units.fontHeadline
            font.weight: Font.DemiBold
            color: AppAppearance.labelColor
        }
        contentItem: Text {
            text: root.page.rewindError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Units.fontBody
            color: AppAppearance.secondaryLabelColor
        }
        footer: RowLayout {
            Item { Layout.fillWidth: true }
            Button {
                Layout.margins: Units.spacingM
                text: qsTr("好")
                onClicked: rewindAlert.close()
            }
        }
    }
}
