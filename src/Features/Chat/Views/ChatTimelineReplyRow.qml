import QtQuick
import Zorvath.Features.Chat
import Zorvath.Features.Markdown

// A reply's row of the timeline: the waiting row until text comes, then the
// bubble, or the notice a background task left. The row keeps its place when
// its kind changes, and only then builds its content anew; streamed text
// only updates it. The row holds the reply's text in C++, given by the list:
// the bubble follows it there, so a streamed delta never becomes a script string.
MessageTextItem {
    id: row

    // Roles of ChatTimelineListModel. Optional roles (dates, run values,
    // workspace, notice target) are undefined while absent, so they stay untyped.
    required content
    required property string messageId
    required property int kind
    required property int role
    // Untyped: Qt 6.4 drops a list role handed to a list<url> property, so
    // a sent message would lose its attachments on screen.
    required property var attachments
    required property int taskStatus
    required property var timestamp
    required property var completedAt
    required property var activityEvents
    required property var runPhase
    required property var runAttempt
    required property var runMaxAttempts
    required property bool cancellationRequested
    required property bool isStreamingDraft
    required property bool allowsRichMarkdown
    required property bool isJumpHighlighted
    required property list<string> fileReferences
    required property var workspaceRootPath
    required property var scrollTargetId

    property real columnWidth: width
    property int columnMaxWidth: 820
    property MarkdownWebContext webContext: null
    // Kept aside by the list for reuse: the bubble gives up its web view.
    property bool pooled: false

    signal retryConnection(string messageId)
    signal confirmEditResend(string messageId, string text)
    signal openFileReference(string path)
    signal inlineEditingChanged(bool editing)
    signal viewResult(string targetId)
    // The list shows another reply in this row.
    signal reused()

    function resetForReuse() {
        pooled = false
        reused()
    }

    implicitHeight: body.implicitHeight

    // The kinds read this row; Qt 6.4's Loader cannot load bound components.
    // qmllint disable unqualified
    // Unsized, so each kind places itself across the row.
    Loader {
        id: body
        sourceComponent: row.kind === ChatTimelineRowKind.Loading ? waiting
                       : row.kind === ChatTimelineRowKind.BackgroundNotice ? notice : answer
    }

    Component {
        id: waiting
        ThinkingIndicator {
            width: row.width
            columnMaxWidth: row.columnMaxWidth
            messageId: row.messageId
            timestamp: row.timestamp
            activityEvents: row.activityEvents
            runPhase: row.runPhase
            runAttempt: row.runAttempt
            runMaxAttempts: row.runMaxAttempts
            cancellationRequested: row.cancellationRequested
            onRetry: messageId => row.retryConnection(messageId)
        }
    }

    Component {
        id: notice
        BackgroundTaskNotification {
            width: row.width
            columnMaxWidth: row.columnMaxWidth
            content: row.content
            scrollTargetId: typeof row.scrollTargetId === "string" ? row.scrollTargetId : ""
            onViewResult: targetId => row.viewResult(targetId)
        }
    }

    Component {
        id: answer
        ChatBubble {
            id: answerBubble
            x: (row.width - width) / 2
            width: row.columnWidth
            messageId: row.messageId
            role: row.role
            textSource: row
            attachments: row.attachments
            taskStatus: row.taskStatus
            timestamp: row.timestamp
            completedAt: row.completedAt
            activityEvents: row.activityEvents
            runPhase: row.runPhase
            runAttempt: row.runAttempt
            runMaxAttempts: row.runMaxAttempts
            cancellationRequested: row.cancellationRequested
            isStreamingDraft: row.isStreamingDraft
            allowsRichMarkdown: row.allowsRichMarkdown
            isJumpHighlighted: row.isJumpHighlighted
            fileReferences: row.fileReferences
            workspaceRootPath: row.workspaceRootPath
            webContext: row.webContext
            pooled: row.pooled
            offersEditResend: true
            offersRetry: true
            onConfirmEditResend: (messageId, text) => row.confirmEditResend(messageId, text)
            onRetryConnection: messageId => row.retryConnection(messageId)
            onOpenFileReference: path => row.openFileReference(path)
            onInlineEditingChanged: editing => row.inlineEditingChanged(editing)
            Connections {
                target: row
                function onReused() { answerBubble.resetForReuse() }
            }
        }
    }
    // qmllint enable unqualified
}
