import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem
import Zorvath.Localization
import Zorvath.Features.Chat
import Zorvath.Features.Markdown

// One message row of the chat timeline, a delegate of ChatTimelineListModel:
// a user message at the right edge with its attachments above it, or an answer
// at the left edge with its work status header, file chips and the media it
// names. Copy, selection mode, rich rendering and edit-and-resend sit in an
// action row that shows while the pointer is over the message. The message's
// text stays in C++ (MessageTextItem): bindings here read it only where a
// streamed delta does not reach them. A chat builds a bubble for every message
// on screen, so what most messages never show is made when first shown.
MessageTextItem {
    id: bubble

    // Roles of ChatTimelineListModel. Optional roles (dates, run values,
    // workspace) are undefined while absent, so they stay untyped.
    required property string messageId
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

    // Set by the timeline for the actions it handles.
    property bool offersEditResend: false
    property bool offersRetry: false
    // Shared by the answers' web views; without it rich answers use the Markdown view.
    property MarkdownWebContext webContext: null
    // A row the timeline keeps aside for reuse gives up its web view.
    property bool pooled: false

    signal confirmEditResend(string messageId, string text)
    signal retryConnection(string messageId)
    // A file named by the message, to preview in the app's inspector.
    signal openFileReference(string path)
    // The composer gives up the keyboard while an edit is open.
    signal inlineEditingChanged(bool editing)

    property bool isHovering: false
    // Set when the pointer leaves the message, until it comes back or the action row hides.
    property bool pointerLeft: false
    property bool copied: false
    property bool isEditingForResend: false
    property string editDraft: ""
    property bool isRichMarkdownActivated: false
    property bool prefersFullMessageSelection: false
    property list<url> cachedMediaUrls: []
    // Whether the text shown has been scanned for media yet.
    property bool mediaScanned: false
    property Menu contextMenu: null
    // The action row is built the first time it shows: the pointer came over
    // the message or it was copied. A user message's text turns selectable then.
    readonly property bool actionRowBuilt: actionRowLoader.item !== null
    // Set once the bubble is made: what it shows from the start does not fade in.
    property bool isComplete: false

    readonly property int attachmentCount: attachments ? attachments.length : 0
    readonly property bool isUser: role === ChatTimelineListModel.MessageRole.User
    readonly property bool isStreamingState: rules.isStreamingState(role, runPhase, isStreamingDraft, taskStatus)
    readonly property bool showsTopWorkStatus: rules.showsTopWorkStatus(role, isStreamingState, bubble.dateOrInvalid(completedAt))
    readonly property bool rendersRichMarkdown: allowsRichMarkdown || isRichMarkdownActivated
    readonly property color bubbleBackgroundColor: isJumpHighlighted ? Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.22 : 0.18)
                                                   : isUser ? Qt.alpha(AppAppearance.primaryColor, AppAppearance.isDark ? 0.11 : 0.07)
                                                   : AppAppearance.controlBackgroundColor
    readonly property real columnWidth: Math.max(0, width - 60 - Units.spacingS)
    readonly property bool showsActionRow: !isStreamingState && !isEditingForResend
    // Read by the action row, which an answer builds on its first hover only.
    readonly property string timeText: isUser || actionRowBuilt ? rules.formatTimestamp(dateOrInvalid(timestamp)) : ""

    function logAppear() {
        renderLog.logBubbleAppear(messageId, isUser, taskStatus, content.length, bubble.attachmentCount,
                                  activityEvents ? activityEvents.length : 0, rendersRichMarkdown)
    }

    // A reused row shows another message: what the user did on the last one goes.
    function resetForReuse() {
        logAppear()
        pooled = false
        isHovering = false
        pointerLeft = false
        copied = false
        if (isEditingForResend)
            cancelEditResend()
        isRichMarkdownActivated = false
        prefersFullMessageSelection = false
        scanMedia()
    }

    function dateOrInvalid(value) {
        return value instanceof Date ? value : new Date(NaN)
    }

    // Made at the first right click: most messages never open their menu,
    // and a chat builds a bubble per message it shows.
    function openContextMenu() {
        if (!contextMenu)
            contextMenu = contextMenuComponent.createObject(bubbleFrame)
        contextMenu.popup()
    }

    function performCopy(text) {
        rules.copyText(text)
        // A copy while the check mark shows starts its wait again.
        copied = false
        copied = true
    }

    function beginEditResend() {
        editDraft = content
        isEditingForResend = true
        isHovering = true
        inlineEditingChanged(true)
    }

    function cancelEditResend() {
        isEditingForResend = false
        editDraft = ""
        inlineEditingChanged(false)
    }

    function commitEditResend() {
        const text = rules.trimmedDraft(editDraft)
        if (text.length === 0) {
            cancelEditResend()
            return
        }
        isEditingForResend = false
        confirmEditResend(messageId, text)
        editDraft = ""
    }

    // Answers only, and not while they stream; unchanged text is not scanned again.
    function scanMedia() {
        if (isUser || isStreamingDraft || mediaScanned)
            return
        mediaScanned = true
        cachedMediaUrls = rules.scanMediaUrls(bubble)
    }

    implicitHeight: column.implicitHeight
    // Read by screen readers as one paragraph: who wrote it, then the text.
    Accessible.role: Accessible.Paragraph
    Accessible.name: bubble.isUser ? I18n.t("accessibility.chat.author.user", "You")
                                   : I18n.t("accessibility.chat.author.agent", "Agent")
    Accessible.description: bubble.content
    onContentChanged: {
        mediaScanned = false
        scanMedia()
    }
    onIsStreamingDraftChanged: scanMedia()
    Component.onCompleted: {
        scanMedia()
        logAppear()
        isComplete = true
    }

    ChatBubbleRules { id: rules }
    ChatRenderObservation { id: renderLog }

    Column {
        id: column
        objectName: "bubbleColumn"
        x: bubble.isUser ? bubble.width - width : 0
        // A user message hugs its text; an answer takes the whole column.
        width: bubble.isUser ? Math.min(bubble.columnWidth, Math.max(attachmentRowLoader.naturalWidth,
                                                                      bubbleFrame.naturalWidth, actionRow.implicitWidth))
                             : bubble.columnWidth
        spacing: Units.spacingXS + Units.spacingXXS

        // Wraps within the column; a user's row hugs its chips. Made only
        // for a message with attachments, the first time it has some: most
        // have none. Kept while a reused row shows a message without.
        // qmllint disable unqualified
        // The chips read the bubble's width.
        FileLoader {
            id: attachmentRowLoader
            // The width of all chips side by side.
            readonly property real naturalWidth: {
                const row = attachmentRowLoader.item as Flow
                if (!row)
                    return 0
                let total = 0
                let shown = 0
                for (let i = 0; i < row.children.length; ++i) {
                    const child = row.children[i]
                    if (child instanceof Repeater)
                        continue
                    total += child.implicitWidth
                    ++shown
                }
                return total + Math.max(0, shown - 1) * row.spacing
            }
            anchors.right: bubble.isUser ? parent.right : undefined
            isWanted: bubble.attachmentCount > 0
            keepsItem: true
            visible: isWanted
            sourceComponent: Flow {
                objectName: "attachmentRow"
                width: Math.min(bubble.columnWidth, attachmentRowLoader.naturalWidth)
                spacing: Units.spacingXS + Units.spacingXXS
                Repeater {
                    model: bubble.attachments
                    delegate: AttachmentThumbnail {
                        required property url modelData
                        url: modelData
                        maximumWidth: bubble.columnWidth
                    }
                }
            }
        }
        // qmllint enable unqualified

        // Answers only, made the first time it shows: a chat builds a bubble
        // for each message it shows, and an answer with no completion time
        // that is not running shows none.
        // Once made it is kept while hidden, and with it the summary's state.
        // qmllint disable unqualified
        FileLoader {
            isWanted: bubble.showsTopWorkStatus
            keepsItem: true
            visible: isWanted
            width: column.width
            sourceComponent: WorkStatusHeader {
                objectName: "workStatusHeader"
                width: column.width
                start: bubble.timestamp
                end: bubble.completedAt
                activityEvents: bubble.activityEvents
                runPhase: bubble.runPhase
                runAttempt: bubble.runAttempt
                runMaxAttempts: bubble.runMaxAttempts
                cancellationRequested: bubble.cancellationRequested
                isStreamingDraft: bubble.isStreamingDraft
                offersRetry: bubble.offersRetry
                onRetry: bubble.retryConnection(bubble.messageId)
            }
        }
        // qmllint enable unqualified

        Column {
            id: messageBlock
            objectName: "messageBlock"
            visible: bubble.hasContent
            width: column.width
            spacing: 5

            Rectangle {
                id: bubbleFrame
                objectName: "bubbleFrame"
                readonly property real padding: bubble.isEditingForResend ? Units.spacingS : Units.spacingS + Units.spacingXXS
                // An answer takes the whole column; a user message hugs its text.
                readonly property real naturalWidth: bubble.isEditingForResend || !bubble.isUser ? bubble.columnWidth
                                                     : measure.implicitWidth + 2 * padding + 1
                anchors.right: bubble.isUser ? parent.right : undefined
                width: Math.min(naturalWidth, messageBlock.width)
                height: (bubble.isEditingForResend ? Math.max(editorLoader.implicitHeight, 76 - 2 * padding)
                         : bubble.isUser ? (userTextLoader.item ? userTextLoader.implicitHeight : plainUserText.implicitHeight)
                         : answerLoader.implicitHeight) + 2 * padding
                radius: Units.radiusL
                color: bubble.bubbleBackgroundColor
                // The jump highlight flashes in and out.
                Behavior on color { ColorAnimation { duration: Units.durationFast; easing.type: Easing.InOutQuad } }
                border.width: bubble.isUser ? 0 : 1
                border.color: AppAppearance.separatorColor

                // The widest line unwrapped, so short messages get snug bubbles.
                Text {
                    id: measure
                    visible: false
                    text: bubble.isUser ? bubble.content : ""
                    textFormat: Text.PlainText
                    font.pixelSize: Units.fontBodyLarge
                }

                // A user message's text, drawn plainly until the pointer first
                // comes over it: a selectable text is much dearer to make.
                Text {
                    id: plainUserText
                    objectName: "messageText"
                    visible: bubble.isUser && !bubble.isEditingForResend && !userTextLoader.item
                    x: bubbleFrame.padding
                    y: bubbleFrame.padding
                    width: bubbleFrame.width - 2 * bubbleFrame.padding
                    text: measure.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: measure.font
                    color: AppAppearance.labelColor
                }

                // qmllint disable unqualified
                // The same text, selectable, in the same place: made once the
                // pointer comes, before a press can start a selection.
                // It reads the bubble (Loader of Qt 6.4 cannot load bound components).
                Loader {
                    id: userTextLoader
                    active: bubble.isUser && bubble.actionRowBuilt
                    visible: !bubble.isEditingForResend
                    x: bubbleFrame.padding
                    y: bubbleFrame.padding
                    width: bubbleFrame.width - 2 * bubbleFrame.padding
                    sourceComponent: TextEdit {
                        objectName: "messageText"
                        text: bubble.content
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font: measure.font
                        color: AppAppearance.labelColor
                        selectionColor: AppAppearance.selectionBackgroundColor
                        selectedTextColor: AppAppearance.labelColor
                    }
                }
                // qmllint enable unqualified

                // qmllint disable unqualified
                // The answer and the editor read the bubble (Loader of Qt 6.4 cannot load bound components).
                // An answer streams as plain text, then shows as Markdown. Its
                // view is loaded from its file when the first answer is shown,
                // so a window without answers does not load the web view module.
                Loader {
                    id: answerLoader
                    x: bubbleFrame.padding
                    y: bubbleFrame.padding
                    width: bubbleFrame.width - 2 * bubbleFrame.padding

                    function follow() {
                        if (!answerLoader.isWanted) {
                            answerLoader.source = ""
                            return
                        }
                        if (answerLoader.item)
                            return
                        answerLoader.setSource("qrc:/qt/qml/Zorvath/Features/Chat/AnswerRendering/AssistantMessageView.qml", {
                            objectName: "answerView",
                            message: bubble,
                            isStreaming: Qt.binding(() => bubble.isStreamingState),
                            allowsRichMarkdown: Qt.binding(() => bubble.rendersRichMarkdown && !bubble.pooled),
                            prefersFullMessageSelection: Qt.binding(() => bubble.prefersFullMessageSelection),
                            workspaceRootPath: Qt.binding(() => typeof bubble.workspaceRootPath === "string"
                                                                ? bubble.workspaceRootPath : ""),
                            webContext: Qt.binding(() => bubble.webContext),
                            // A callback property, not a signal: it is set, not bound.
                            onOpenFileReference: path => bubble.openFileReference(path)
                        })
                    }

                    readonly property bool isWanted: !bubble.isUser
                    onIsWantedChanged: follow()
                    Component.onCompleted: follow()
                }

                Loader {
                    id: editorLoader
                    x: bubbleFrame.padding
                    y: bubbleFrame.padding
                    width: bubbleFrame.width - 2 * bubbleFrame.padding
                    active: bubble.isEditingForResend
                    sourceComponent: InlineUserMessageEditor {
                        objectName: "inlineEditor"
                        text: bubble.editDraft
                        onTextChanged: bubble.editDraft = text
                        onCommit: bubble.commitEditResend()
                        onCancel: bubble.cancelEditResend()
                        Component.onCompleted: focusText()
                    }
                }
                // qmllint enable unqualified

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    enabled: !bubble.isEditingForResend
                    onClicked: bubble.openContextMenu()
                    // The menu's actions are the action row's buttons too.
                    Accessible.ignored: true
                }

                // qmllint disable unqualified
                // The menu reads the bubble (Qt 6.4 cannot bind an inline component).
                Component {
                    id: contextMenuComponent
                    Menu {
                        objectName: "contextMenu"
                        MenuItem {
                            text: I18n.t("common.action.copy")
                            onTriggered: bubble.performCopy(bubble.content)
                        }
                        MenuItem {
                            visible: !bubble.isUser
                            height: visible ? implicitHeight : 0
                            text: bubble.prefersFullMessageSelection ? qsTr("退出跨段选择") : qsTr("跨段选择文本")
                            onTriggered: bubble.prefersFullMessageSelection = !bubble.prefersFullMessageSelection
                        }
                    }
                }
                // qmllint enable unqualified
            }

            // qmllint disable unqualified
            // Built for answers that name files only; the chips read the bubble.
            Loader {
                active: !bubble.isUser && bubble.fileReferences.length > 0
                visible: active
                width: messageBlock.width
                sourceComponent: MessageFileChipsRow {
                    paths: bubble.fileReferences
                    opensInApp: true
                    onOpen: path => bubble.openFileReference(path)
                }
            }
            // qmllint enable unqualified

            // Shows while the pointer is over the message only, so it is
            // built the first time it shows: a chat builds a bubble for every
            // message on screen. Until then it keeps the place it will take.
            Item {
                id: actionRow
                objectName: "actionRow"
                // Before it is built: a user message hugs its icons and its
                // time, so it is as wide as they will be; an answer's column
                // is as wide as the bubble whatever the row holds. (A column
                // skips an item of no width.)
                readonly property real placeholderWidth: {
                    const icons = bubble.isUser && !bubble.offersEditResend ? 1 : 2
                    const time = bubble.timeText
                    return icons * 22 + (icons - 1) * Units.spacingXXS
                           + (time === "" ? 0 : Units.spacingXXS + Units.spacingXS
                                                + rules.textAdvance(time, Units.fontCaption))
                }
                anchors.right: bubble.isUser ? parent.right : undefined
                visible: bubble.showsActionRow
                implicitWidth: actionRowLoader.item ? actionRowLoader.implicitWidth : placeholderWidth
                implicitHeight: actionRowLoader.item ? actionRowLoader.implicitHeight
                                                     : Math.max(16, Math.ceil(rules.lineHeight(Units.fontCaption)))
                enabled: bubble.isHovering || bubble.copied

                // qmllint disable unqualified
                // The icons read the bubble (Qt 6.4's Loader cannot load bound components).
                FileLoader {
                    id: actionRowLoader
                    isWanted: bubble.isHovering || bubble.copied
                    keepsItem: true
                    sourceComponent: Row {
                        objectName: "actionIcons"
                        spacing: Units.spacingXXS
                        // Made hidden, so it fades in at its first showing as at
                        // every later one; a bubble made hovered shows it at once.
                        opacity: 0
                        Component.onCompleted: opacity = Qt.binding(() => bubble.isHovering || bubble.copied ? 1 : 0)
                        Behavior on opacity {
                            enabled: bubble.isComplete
                            NumberAnimation { duration: Units.durationNormal - 50; easing.type: Easing.InOutQuad }
                        }

                        // The row hides a moment after the pointer leaves the message.
                        Timer {
                            interval: 800
                            running: bubble.isHovering && bubble.pointerLeft
                            onTriggered: {
                                bubble.pointerLeft = false
                                bubble.isHovering = false
                            }
                        }
                        Timer {
                            interval: 1500
                            running: bubble.copied
                            onTriggered: bubble.copied = false
                        }

                        MessageActionIcon {
                            objectName: "copyAction"
                            anchors.verticalCenter: parent.verticalCenter
                            systemName: bubble.copied ? "checkmark" : "square.on.square"
                            tint: bubble.copied ? AppAppearance.successColor : AppAppearance.secondaryLabelColor
                            help: bubble.copied ? qsTr("已复制") : qsTr("复制")
                            onActivated: bubble.performCopy(bubble.content)
                        }
                        MessageActionIcon {
                            objectName: "richMarkdownAction"
                            anchors.verticalCenter: parent.verticalCenter
                            // Not while streaming: the text is read only once the reply is done.
                            visible: !bubble.isStreamingState
                                     && rules.canActivateRichMarkdown(bubble.role, false, bubble.allowsRichMarkdown,
                                                                      bubble.isRichMarkdownActivated, bubble.content)
                            systemName: "doc.richtext"
                            tint: AppAppearance.secondaryLabelColor
                            help: qsTr("渲染复杂内容")
                            onActivated: bubble.isRichMarkdownActivated = true
                        }
                        MessageActionIcon {
                            objectName: "selectionModeAction"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !bubble.isUser
                            systemName: "selection.pin.in.out"
                            tint: bubble.prefersFullMessageSelection ? AppAppearance.accentColor : AppAppearance.secondaryLabelColor
                            help: bubble.prefersFullMessageSelection ? qsTr("退出跨段选择") : qsTr("跨段选择文本")
                            onActivated: bubble.prefersFullMessageSelection = !bubble.prefersFullMessageSelection
                        }
                        MessageActionIcon {
                            objectName: "editResendAction"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: bubble.isUser && bubble.offersEditResend
                            systemName: "arrow.uturn.backward"
                            tint: AppAppearance.secondaryLabelColor
                            help: qsTr("编辑重发")
                            onActivated: bubble.beginEditResend()
                        }
                        Label {
                            objectName: "timeText"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: text !== ""
                            leftPadding: Units.spacingXS
                            text: bubble.timeText
                            font.pixelSize: Units.fontCaption
                            color: AppAppearance.secondaryLabelColor
                        }
                    }
                }
                // qmllint enable unqualified
            }

            HoverHandler {
                onHoveredChanged: {
                    bubble.pointerLeft = !hovered
                    if (hovered)
                        bubble.isHovering = true
                }
            }
        }

        // The media an answer names, each a row of the column.
        // qmllint disable unqualified
        Repeater {
            model: bubble.cachedMediaUrls
            delegate: AttachmentThumbnail {
                required property url modelData
                url: modelData
                maximumWidth: bubble.columnWidth
            }
        }
        // qmllint enable unqualified
    }
}
