import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Zorvath.Features.Chat

Item {
    id: root
    width: 640
    height: 480

    // Without a chat controller, a sent turn hands its text back; the follow
    // request tells that a turn went out.
    ChatComposerViewModel { id: composer }

    TextField {
        id: otherEditor
        objectName: "otherEditor"
        width: 200
    }

    // Other text items the focus can be in: which of them the composer's keys act in.
    TextEdit {
        id: answerText
        y: 40
        width: 200
        height: 20
        readOnly: true
        text: "an answer"
    }
    TextEdit {
        id: otherTextEditor
        y: 100
        width: 200
        height: 20
    }
    TextEdit {
        id: inlineEditor
        objectName: "inlineMessageEditorTextView"
        y: 60
        width: 200
        height: 20
    }
    TextEdit {
        id: codeEditor
        objectName: "codeEditorTextView"
        y: 80
        width: 200
        height: 20
    }

    // The chat screen's key handler, as the chat page has it.
    ChatKeyMonitor {
        id: monitor
        window: root.Window.window
        active: true
        composer: composer
    }

    ComposerInputCard {
        id: card
        y: 300
        width: root.width
        composer: composer
        composerState: null
    }

    // Built hidden, as the chat page's composer is while the chat is empty.
    ChatComposerViewModel { id: laterComposer }
    ComposerInputCard {
        id: laterCard
        y: 150
        width: 560
        visible: false
        composer: laterComposer
        composerState: null
    }

    SignalSpy {
        id: sent
        target: composer
        signalName: "followChatBottomRequested"
    }
    SignalSpy {
        id: collaboration
        target: composer
        signalName: "collaborationRequested"
    }

    TestCase {
        name: "ChatComposer"
        when: windowShown

        // Keys act through calls posted to the event loop; one posted after
        // them runs after them.
        function afterPostedCalls() {
            let ran = false
            Qt.callLater(() => { ran = true })
            tryVerify(() => ran)
        }

        function init() {
            monitor.active = true
            composer.inputText = ""
            sent.clear()
            collaboration.clear()
        }

        function focusedEditor() {
            const editor = findChild(card, "composerEditor")
            editor.forceActiveFocus()
            tryVerify(() => editor.activeFocus)
            return editor
        }

        // The effort chip appears once the model offers efforts; neither chip
        // covers the other and the model's name keeps its whole width.
        function test_chipsSitSideBySideOnceShown() {
            laterComposer.offeredEfforts = ["auto", "low", "high"]
            laterCard.visible = true
            const effort = findChild(laterCard, "effortSelector")
            const model = findChild(laterCard, "modelSelector")
            const name = findChild(model, "modelLabel")
            // Once laid out: each chip at its own width, side by side.
            tryVerify(() => effort.visible && effort.width > 0)
            tryCompare(effort, "width", effort.implicitWidth)
            tryVerify(() => effort.x + effort.width <= model.x, 5000, "the effort chip runs into the model chip")
            verify(name.text.length > 0)
            tryVerify(() => name.width >= name.implicitWidth - 0.5, 5000, "the model name is squeezed")
            const send = findChild(laterCard, "sendButton")
            verify(model.x + model.width <= send.x)
            laterCard.visible = false
        }

        // The model panel, the effort slider and the attach menu are made at
        // their first showing and then open and close as before.
        function test_panelsAreMadeWhenFirstShown() {
            verify(!findChild(card, "modelPanel"))
            composer.showComposerSelector = true
            tryVerify(() => findChild(card, "modelPanel")?.visible ?? false)
            const panel = findChild(card, "modelPanel")
            const placed = panel.mapToItem(card, 0, 0)
            compare(placed.x + panel.width, card.width)
            verify(placed.y + panel.height <= 0, "the model panel covers the card")
            composer.showComposerSelector = false
            tryVerify(() => !panel.visible)

            composer.offeredEfforts = ["auto", "low", "high"]
            const effort = findChild(card, "effortSelector")
            tryVerify(() => effort.visible && effort.width > 0)
            verify(!findChild(card, "effortPopup"))
            mouseClick(effort)
            tryVerify(() => findChild(card, "effortPopup")?.opened ?? false)
            const popup = findChild(card, "effortPopup")
            compare(popup.contentItem.count, 3)
            verify(popup.height > popup.padding * 2)
            const slider = popup.contentItem.mapToItem(effort, 0, 0)
            compare(Math.round(slider.x + popup.contentItem.width + popup.rightPadding), Math.round(effort.width))
            verify(slider.y + popup.contentItem.height <= 0, "the popup lies over its selector")
            popup.close()
            tryVerify(() => !popup.visible)
            mouseClick(effort)
            tryVerify(() => popup.opened)
            compare(findChild(card, "effortPopup"), popup, "made once, then kept")
            popup.close()
            tryVerify(() => !popup.visible)
            composer.offeredEfforts = []

            const attach = findChild(card, "attachButton")
            mouseClick(attach)
            tryVerify(() => findChild(card, "attachMenu")?.opened ?? false)
            const menu = findChild(card, "attachMenu")
            compare(menu.count, 2)
            compare(menu.parent.mapToItem(attach, 0, 0).y, 0)
            verify(menu.y + menu.height <= 0, "the attach menu covers its button")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
        }

        // A text taller than the box scrolls with the caret, and a scroll bar
        // comes along the box's trailing edge; a short one shows no bar.
        function test_longTextScrollsToTheCaret() {
            const editor = focusedEditor()
            const box = editor.parent.parent
            verify(!findChild(laterCard, "composerScrollBar"), "an empty composer makes no scroll bar")
            for (let line = 0; line < 12; ++line) {
                keyClick(Qt.Key_A)
                keyClick(Qt.Key_Return, Qt.ShiftModifier)
            }
            keyClick(Qt.Key_Z)
            tryVerify(() => editor.height > box.height)
            const caret = editor.mapToItem(box, editor.cursorRectangle.x, editor.cursorRectangle.y)
            verify(caret.y >= 0 && caret.y + editor.cursorRectangle.height <= box.height + 0.5,
                   "the caret runs out of the box")
            tryVerify(() => findChild(card, "composerScrollBar") !== null)
            const bar = findChild(card, "composerScrollBar")
            const placed = bar.mapToItem(box, 0, 0)
            compare(Math.round(placed.x + bar.width), Math.round(box.width))
            compare(bar.height, box.height)
            verify(bar.size < 1)
            composer.inputText = ""
        }

        function test_returnSendsAndShiftReturnBreaksTheLine() {
            focusedEditor()
            composer.inputText = "hello"
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            compare(sent.count, 0)
            verify(composer.inputText.indexOf("\n") >= 0)
            keyClick(Qt.Key_Return)
            tryCompare(sent, "count", 1)
        }

        function test_keypadEnterIsNotReturn() {
            focusedEditor()
            composer.inputText = "hello"
            keyClick(Qt.Key_Enter)
            afterPostedCalls()
            compare(sent.count, 0)
        }

        // The composer's keys act in its editor and in read-only texts such as
        // answers, never in the editors that keep their own keys.
        function test_returnActsOnlyInPlainTextViews_data() {
            return [
                { tag: "the composer", view: "composer", sends: true },
                { tag: "an answer's text", view: "answer", sends: true },
                { tag: "another editor", view: "editor", sends: false },
                { tag: "a single-line field", view: "field", sends: false },
                { tag: "the inline message editor", view: "inline", sends: false },
                { tag: "the code editor", view: "code", sends: false },
            ]
        }
        function test_returnActsOnlyInPlainTextViews(data) {
            const views = { composer: findChild(card, "composerEditor"), answer: answerText, editor: otherTextEditor,
                            field: otherEditor,
                            inline: inlineEditor, code: codeEditor }
            composer.inputText = "typed in the composer"
            const view = views[data.view]
            view.forceActiveFocus()
            tryVerify(() => view.activeFocus)
            keyClick(Qt.Key_Return)
            if (data.sends) {
                tryCompare(sent, "count", 1)
            } else {
                afterPostedCalls()
                compare(sent.count, 0)
                compare(composer.inputText, "typed in the composer")
            }
        }

        // A completed command is typed on from its end, with Tab as with Return.
        function test_completionLeavesTheCaretAtTheEnd_data() {
            return [
                { tag: "tab on /collab", typed: "/co", key: Qt.Key_Tab, completed: "/collab ", task: "balcony" },
                { tag: "return on /skills", typed: "/sk", key: Qt.Key_Return, completed: "/skills ", task: "summarize" },
            ]
        }
        function test_completionLeavesTheCaretAtTheEnd(data) {
            const editor = focusedEditor()
            for (const letter of data.typed)
                keyClick(letter)
            shownSuggestionPanel()
            keyClick(data.key)
            tryCompare(composer, "inputText", data.completed)
            compare(editor.cursorPosition, data.completed.length)
            for (const letter of data.task)
                keyClick(letter)
            compare(composer.inputText, data.completed + data.task)
            keyClick(Qt.Key_Return)
            if (data.completed === "/collab ") {
                tryCompare(collaboration, "count", 1)
                compare(collaboration.signalArguments[0][1], data.task)
            } else {
                // An ordinary turn: without a chat controller its text comes back whole.
                tryCompare(sent, "count", 1)
                tryCompare(composer, "inputText", data.completed + data.task)
            }
        }

        function test_returnElsewhereNeverSends() {
            composer.inputText = "typed in the composer"
            otherEditor.forceActiveFocus()
            keyClick(Qt.Key_Return)
            afterPostedCalls()
            compare(sent.count, 0)
            compare(composer.inputText, "typed in the composer")
        }

        function test_hiddenPageIgnoresTheKeys() {
            focusedEditor()
            composer.inputText = "draft"
            monitor.active = false
            keyClick(Qt.Key_Return)
            afterPostedCalls()
            compare(sent.count, 0)
        }

        function test_upRecallsTheHistory() {
            focusedEditor()
            composer.inputText = "older question"
            keyClick(Qt.Key_Return)
            tryCompare(sent, "count", 1)
            composer.inputText = "newer question"
            keyClick(Qt.Key_Return)
            tryCompare(sent, "count", 2)
            composer.inputText = ""
            keyClick(Qt.Key_Up)
            compare(composer.inputText, "newer question")
            keyClick(Qt.Key_Up)
            compare(composer.inputText, "older question")
            keyClick(Qt.Key_Down)
            compare(composer.inputText, "newer question")
            keyClick(Qt.Key_Down)
            compare(composer.inputText, "")
            compare(composer.historyIndex, -1)
        }

        // The panel is made the first time it shows, above the card and as wide as it.
        function shownSuggestionPanel() {
            tryVerify(() => findChild(card, "suggestionPanel")?.visible ?? false)
            const panel = findChild(card, "suggestionPanel")
            const placed = panel.mapToItem(card, 0, 0)
            compare(placed.x, 0)
            compare(panel.width, card.width)
            verify(placed.y + panel.height <= 0, "the panel covers the card")
            verify(panel.height > 0)
            return panel
        }

        function test_slashPanelFollowsTheKeys() {
            focusedEditor()
            verify(!(findChild(card, "suggestionPanel")?.visible ?? false))
            keyClick("/")
            keyClick("m")
            keyClick("o")
            shownSuggestionPanel()
            compare(composer.suggestions.count, 2)
            compare(composer.selectedIndex, 0)
            keyClick(Qt.Key_Down)
            tryCompare(composer, "selectedIndex", 1)
            keyClick(Qt.Key_Down)
            afterPostedCalls()
            compare(composer.selectedIndex, 1)
            keyClick(Qt.Key_Up)
            tryCompare(composer, "selectedIndex", 0)
            keyClick(Qt.Key_Return)
            tryCompare(composer, "inputText", "/model ")
            compare(sent.count, 0)
        }

        function test_escapeClosesThePanelAndClickPicks() {
            focusedEditor()
            composer.inputText = "/se"
            const panel = shownSuggestionPanel()
            keyClick(Qt.Key_Escape)
            tryCompare(composer, "inputText", "")
            verify(!panel.visible)

            composer.inputText = "/mod"
            tryVerify(() => panel.visible)
            const list = findChild(panel, "suggestionList")
            tryVerify(() => list.itemAtIndex(0) !== null)
            mouseClick(list.itemAtIndex(0))
            tryCompare(composer, "inputText", "/model ")
        }

        function test_hintHidesWhileFocused() {
            const hint = findChild(card, "composerHint")
            otherEditor.forceActiveFocus()
            tryCompare(hint, "opacity", 0.6)
            focusedEditor()
            tryCompare(hint, "opacity", 0)
        }
    }
}
