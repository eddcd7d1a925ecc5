pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Zorvath.Features.Chat

Item {
    id: root
    width: 720
    height: 600

    // Stands in for the chat screen's view model: records what a bubble asks for.
    QtObject {
        id: scriptedViewModel
        property var rewinds: []
        property var previews: []
        property var editingChanges: []
        function rewindToMessage(messageId, text) { rewinds = rewinds.concat([{ messageId: messageId, text: text }]) }
        function previewFileInInspector(path) { previews = previews.concat([path]) }
    }

    Component {
        id: bubbleComponent
        ChatBubble {
            width: root.width
            messageId: "6F1C2A34-0000-4000-8000-000000000001"
            role: ChatTimelineListModel.MessageRole.User
            content: "Please check the attached files"
            attachments: []
            taskStatus: ChatTimelineListModel.TaskStatus.Completed
            timestamp: new Date()
            completedAt: undefined
            activityEvents: []
            runPhase: undefined
            runAttempt: undefined
            runMaxAttempts: undefined
            cancellationRequested: false
            isStreamingDraft: false
            allowsRichMarkdown: false
            isJumpHighlighted: false
            fileReferences: []
            workspaceRootPath: undefined
            offersEditResend: true
            onConfirmEditResend: (messageId, text) => scriptedViewModel.rewindToMessage(messageId, text)
            onOpenFileReference: path => scriptedViewModel.previewFileInInspector(path)
            onInlineEditingChanged: editing => scriptedViewModel.editingChanges = scriptedViewModel.editingChanges.concat([editing])
        }
    }

    TestCase {
        name: "ChatBubble"
        when: windowShown

        function init() {
            failOnWarning(/Component is not ready/)
            scriptedViewModel.rewinds = []
            scriptedViewModel.previews = []
            scriptedViewModel.editingChanges = []
        }

        function visibleChildren(item, name) {
            let found = []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name && child.visible)
                    found.push(child)
                found = found.concat(visibleChildren(child, name))
            }
            return found
        }

        function beginEdit(bubble) {
            mouseMove(findChild(bubble, "bubbleFrame"))
            tryVerify(() => findChild(bubble, "actionIcons") !== null)
            tryCompare(findChild(bubble, "actionIcons"), "opacity", 1)
            mouseClick(findChild(bubble, "editResendAction"))
            tryVerify(() => findChild(bubble, "inlineEditor") !== null)
            return findChild(bubble, "inlineEditor")
        }

        function test_attachmentsShowAboveTheText_data() {
            return [
                { tag: "text and files", content: "Here they are", showsText: true },
                { tag: "files only", content: "", showsText: false }
            ]
        }

        function test_attachmentsShowAboveTheText(data) {
            const bubble = createTemporaryObject(bubbleComponent, root, { content: data.content })
            // List values are set once the bubble exists: Qt 6.4 drops them as initial properties.
            bubble.attachments = ["file:///nowhere/report.pdf", "file:///nowhere/notes.md"]
            const row = findChild(bubble, "attachmentRow")
            verify(row.visible)
            tryCompare(visibleChildren(row, "attachmentFileRow"), "length", 2)
            compare(findChild(bubble, "messageBlock").visible, data.showsText)
            // A user bubble sits at the right edge.
            const column = findChild(bubble, "bubbleColumn")
            fuzzyCompare(column.x + column.width, bubble.width, 1)
        }

        function test_editAndResendSendsTheEditedText() {
            const bubble = createTemporaryObject(bubbleComponent, root)
            const editor = beginEdit(bubble)
            compare(scriptedViewModel.editingChanges, [true])
            const textArea = findChild(editor, "inlineMessageEditorTextView")
            tryVerify(() => textArea.activeFocus)
            textArea.selectAll()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Space)
            for (const ch of "Fixed")
                keyClick(ch)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            for (const ch of "again")
                keyClick(ch)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(scriptedViewModel.rewinds.length, 1)
            compare(scriptedViewModel.rewinds[0].messageId, bubble.messageId)
            compare(scriptedViewModel.rewinds[0].text, "Fixed\nagain")
            verify(!bubble.isEditingForResend)
            // A confirmation gives the composer nothing back.
            compare(scriptedViewModel.editingChanges, [true])
        }

        function test_blankDraftOrEscapeCancels_data() {
            return [
                { tag: "return on blank", key: Qt.Key_Return },
                { tag: "escape", key: Qt.Key_Escape }
            ]
        }

        function test_blankDraftOrEscapeCancels(data) {
            const bubble = createTemporaryObject(bubbleComponent, root)
            const editor = beginEdit(bubble)
            const textArea = findChild(editor, "inlineMessageEditorTextView")
            tryVerify(() => textArea.activeFocus)
            if (data.key === Qt.Key_Return) {
                textArea.selectAll()
                keyClick(Qt.Key_Space)
                verify(!findChild(editor, "confirmEditButton").enabled)
            }
            keyClick(data.key)
            compare(scriptedViewModel.rewinds.length, 0)
            verify(!bubble.isEditingForResend)
            compare(bubble.editDraft, "")
            compare(scriptedViewModel.editingChanges, [true, false])
        }

        // The action row is built at the first hover. Until then it keeps
        // the place it will take: the message and the rows around it do not
        // move when it shows, and a short message's hover area is as wide.
        function test_actionRowShowsItsActionsInThePlaceItKept_data() {
            const user = ChatTimelineListModel.MessageRole.User
            const answer = ChatTimelineListModel.MessageRole.Assistant
            return [
                { tag: "user message, edit offered", role: user, offersEditResend: true,
                  shown: ["copyAction", "editResendAction"], hidden: ["selectionModeAction"] },
                { tag: "user message, edit not offered", role: user, offersEditResend: false,
                  shown: ["copyAction"], hidden: ["editResendAction", "selectionModeAction"] },
                { tag: "answer", role: answer, offersEditResend: true,
                  shown: ["copyAction", "selectionModeAction"], hidden: ["editResendAction", "richMarkdownAction"] }
            ]
        }

        function test_actionRowShowsItsActionsInThePlaceItKept(data) {
            mouseMove(root, 0, root.height - 1)
            const bubble = createTemporaryObject(bubbleComponent, root, {
                role: data.role, content: "Hi", offersEditResend: data.offersEditResend
            })
            const row = findChild(bubble, "actionRow")
            const column = findChild(bubble, "bubbleColumn")
            waitForRendering(bubble)
            const kept = { width: column.width, height: bubble.implicitHeight, y: row.y }
            verify(findChild(bubble, "copyAction") === null)

            mouseMove(findChild(bubble, "bubbleFrame"))
            tryVerify(() => findChild(bubble, "actionIcons") !== null)
            tryCompare(findChild(bubble, "actionIcons"), "opacity", 1)
            for (const name of data.shown)
                verify(findChild(bubble, name).visible, name)
            for (const name of data.hidden)
                verify(!findChild(bubble, name).visible, name)
            fuzzyCompare(column.width, kept.width, 1)
            compare(bubble.implicitHeight, kept.height)
            compare(row.y, kept.y)
        }

        // The icons hide a moment after the pointer leaves; a copy shows its
        // check mark for a while, wherever the pointer is.
        function test_actionIconsHideAfterThePointerLeaves() {
            mouseMove(root, 0, root.height - 1)
            const bubble = createTemporaryObject(bubbleComponent, root, { content: "Hi" })
            waitForRendering(bubble)
            mouseMove(findChild(bubble, "bubbleFrame"))
            tryVerify(() => findChild(bubble, "actionIcons") !== null)
            const icons = findChild(bubble, "actionIcons")
            tryCompare(icons, "opacity", 1)
            mouseMove(root, 0, root.height - 1)
            tryCompare(bubble, "isHovering", false)
            tryCompare(icons, "opacity", 0)

            bubble.performCopy("Hi")
            compare(findChild(bubble, "copyAction").systemName, "checkmark")
            tryCompare(icons, "opacity", 1)
            tryCompare(bubble, "copied", false)
            tryCompare(icons, "opacity", 0)
        }

        // A user message's text is drawn plainly until the pointer comes,
        // then turns selectable in the same place: nothing moves or rewraps.
        function test_userTextTurnsSelectableInPlace_data() {
            return [
                { tag: "short", content: "Hi" },
                { tag: "lines", content: "What is the fastest train?\nWe leave on Friday.\n" },
                { tag: "wrapped", content: "A long question that runs well past the column's width, so that it "
                                           + "wraps over several lines of the bubble before it ends somewhere." },
                { tag: "tabs and spaces", content: "a\tb   c\n\n  indented" }
            ]
        }

        function test_userTextTurnsSelectableInPlace(data) {
            mouseMove(root, 0, root.height - 1)
            const bubble = createTemporaryObject(bubbleComponent, root, { content: data.content })
            const frame = findChild(bubble, "bubbleFrame")
            waitForRendering(bubble)
            const plain = visibleChildren(bubble, "messageText")
            compare(plain.length, 1)
            verify(!(plain[0] instanceof TextEdit))
            const kept = { width: frame.width, height: frame.height, textHeight: plain[0].height }

            mouseMove(frame)
            tryVerify(() => visibleChildren(bubble, "messageText").some(item => item instanceof TextEdit))
            const shown = visibleChildren(bubble, "messageText")
            compare(shown.length, 1)
            compare(shown[0].text, data.content)
            compare(shown[0].selectByMouse, true)
            compare(frame.width, kept.width)
            compare(frame.height, kept.height)
            compare(shown[0].height, kept.textHeight)
        }

        function test_answerShowsHeaderChipsAndNoActionsWhileStreaming() {
            const bubble = createTemporaryObject(bubbleComponent, root, {
                role: ChatTimelineListModel.MessageRole.Assistant,
                content: "Working on it",
                runPhase: ChatTimelineListModel.RunPhase.Streaming,
                isStreamingDraft: true
            })
            bubble.fileReferences = ["/work/report.tar.gz"]
            verify(findChild(bubble, "workStatusHeader").visible)
            verify(!findChild(bubble, "actionRow").visible)
            compare(findChild(bubble, "bubbleColumn").x, 0)
            tryCompare(visibleChildren(bubble, "fileChip"), "length", 1)
            // A click on the chip previews the file in the app.
            const chip = visibleChildren(bubble, "fileChip")[0]
            mouseClick(chip)
            compare(scriptedViewModel.previews, ["/work/report.tar.gz"])
        }

        // An answer's view reads the text the bubble holds while it streams,
        // and shows it as Markdown once the reply is done.
        function test_answerFollowsTheBubblesText() {
            const bubble = createTemporaryObject(bubbleComponent, root, {
                role: ChatTimelineListModel.MessageRole.Assistant,
                content: "Working",
                runPhase: ChatTimelineListModel.RunPhase.Streaming,
                isStreamingDraft: true
            })
            const shown = name => {
                const piece = findChild(bubble, name)
                return piece ? piece.getText(0, piece.length) : null
            }
            bubble.content = "Working on **it**"
            tryVerify(() => shown("plainText") === "Working on **it**")
            bubble.isStreamingDraft = false
            bubble.runPhase = ChatTimelineListModel.RunPhase.Completed
            tryVerify(() => shown("markdownView") === "Working on it")
            bubble.content = "Done"
            tryVerify(() => shown("markdownView") === "Done")
        }

        // An answer an earlier launch left working has no run in this one:
        // its days since do not count as working time.
        function test_workingTimeCountsOnlyWithALiveRun_data() {
            return [
                { tag: "live run", runPhase: ChatTimelineListModel.RunPhase.Streaming, live: true },
                { tag: "left by an earlier launch", runPhase: undefined, live: false }
            ]
        }

        function test_workingTimeCountsOnlyWithALiveRun(data) {
            const bubble = createTemporaryObject(bubbleComponent, root, {
                role: ChatTimelineListModel.MessageRole.Assistant,
                content: "Half an answer",
                taskStatus: ChatTimelineListModel.TaskStatus.Loading,
                timestamp: new Date(Date.now() - 4 * 24 * 3600 * 1000),
                runPhase: data.runPhase
            })
            verify(findChild(bubble, "workStatusHeader").visible)
            compare(visibleChildren(bubble, "elapsedText").length, data.live ? 1 : 0)
            const duration = visibleChildren(bubble, "durationText")
            compare(duration.length, data.live ? 0 : 1)
            if (!data.live)
                compare(duration[0].text, "Working")
        }

        // The header's phase label, live time and activity chevron come and
        // go with the run and the activity of the same answer.
        function test_workStatusPartsFollowTheRun() {
            const bubble = createTemporaryObject(bubbleComponent, root, {
                role: ChatTimelineListModel.MessageRole.Assistant,
                content: "Half an answer",
                taskStatus: ChatTimelineListModel.TaskStatus.Loading,
                runPhase: ChatTimelineListModel.RunPhase.Streaming
            })
            compare(visibleChildren(bubble, "elapsedText").length, 1)
            compare(visibleChildren(bubble, "phaseText").length, 0)
            compare(visibleChildren(bubble, "chevron").length, 0)

            bubble.runPhase = ChatTimelineListModel.RunPhase.ConnectionLost
            compare(visibleChildren(bubble, "elapsedText").length, 0)
            const phase = visibleChildren(bubble, "phaseText")
            compare(phase.length, 1)
            compare(phase[0].text, "Connection lost")

            bubble.activityEvents = [{ id: "e1", kind: "readFiles", title: "Read 1 file", systemImage: "doc",
                                       count: 1, detail: undefined, details: ["a.cpp"] }]
            compare(visibleChildren(bubble, "chevron").length, 1)

            bubble.runPhase = ChatTimelineListModel.RunPhase.Completed
            bubble.taskStatus = ChatTimelineListModel.TaskStatus.Completed
            bubble.completedAt = new Date()
            compare(visibleChildren(bubble, "phaseText").length, 0)
            compare(visibleChildren(bubble, "elapsedText").length, 0)
            compare(visibleChildren(bubble, "durationText").length, 1)
        }

        // The header and each activity row open from the keyboard alone,
        // named by what they show and saying whether they are open.
        function test_activityFoldsOpenFromTheKeyboard() {
            const bubble = createTemporaryObject(bubbleComponent, root, {
                role: ChatTimelineListModel.MessageRole.Assistant,
                content: "Done",
                timestamp: new Date(Date.now() - 5000),
                completedAt: new Date(),
                runPhase: ChatTimelineListModel.RunPhase.Completed,
                activityEvents: [{ id: "e1", kind: "readFiles", title: "Read 1 file", systemImage: "doc",
                                   count: 1, detail: undefined, details: ["a.cpp"] }]
            })
            const header = findChild(bubble, "workStatusButton")
            compare(header.Accessible.role, Accessible.Button)
            compare(header.Accessible.name, visibleChildren(bubble, "durationText")[0].text)
            compare(header.Accessible.description, "Collapsed")
            header.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(header.Accessible.description, "Expanded")
            tryCompare(visibleChildren(bubble, "activityRowButton"), "length", 1)

            const row = visibleChildren(bubble, "activityRowButton")[0]
            compare(row.Accessible.name, "Read 1 file")
            compare(visibleChildren(bubble, "activityDetails").length, 0)
            row.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryCompare(visibleChildren(bubble, "activityDetails"), "length", 1)
            compare(row.Accessible.description, "Expanded")
        }

        // Most stored answers show no header, so none is made for them; one
        // that later shows takes the height an answer shown with it has, and
        // keeps its opened summary while hidden again.
        function test_workStatusHeaderIsMadeWhenItFirstShows() {
            const started = new Date(Date.now() - 5000)
            const finished = new Date()
            const events = [{ id: "e1", kind: "readFiles", title: "Read 1 file", systemImage: "doc",
                              count: 1, detail: undefined, details: ["a.cpp"] }]
            const answer = {
                role: ChatTimelineListModel.MessageRole.Assistant,
                content: "Done",
                timestamp: started,
                runPhase: ChatTimelineListModel.RunPhase.Completed,
                activityEvents: events
            }
            const bubble = createTemporaryObject(bubbleComponent, root, answer)
            const shownFinished = createTemporaryObject(bubbleComponent, root,
                                                        Object.assign({ completedAt: finished }, answer))
            compare(findChild(bubble, "workStatusHeader"), null)
            const heightWithout = bubble.implicitHeight

            bubble.completedAt = finished
            const header = findChild(bubble, "workStatusHeader")
            verify(header !== null && header.visible)
            tryCompare(bubble, "implicitHeight", shownFinished.implicitHeight)

            header.isExpanded = true
            bubble.completedAt = undefined
            verify(!header.visible)
            tryCompare(bubble, "implicitHeight", heightWithout)
            bubble.completedAt = finished
            compare(findChild(bubble, "workStatusHeader"), header)
            verify(header.isExpanded)
        }

        // Without activity the header is a plain status text, not a button.
        function test_headerWithoutActivityIsNoButton() {
            const bubble = createTemporaryObject(bubbleComponent, root, {
                role: ChatTimelineListModel.MessageRole.Assistant,
                content: "Done",
                timestamp: new Date(Date.now() - 5000),
                completedAt: new Date(),
                runPhase: ChatTimelineListModel.RunPhase.Completed
            })
            const header = findChild(bubble, "workStatusButton")
            compare(header.Accessible.role, Accessible.StaticText)
            compare(header.focusPolicy, Qt.NoFocus)
        }
    }
}
