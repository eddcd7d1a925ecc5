pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Zorvath.Features.Chat
import Zorvath.DesignSystem

Item {
    id: root
    width: 600
    height: 400

    // The views read the text from a message item, as a bubble holds it.
    Component {
        id: streamingComponent
        MessageTextItem {
            id: streamingMessage
            property alias view: streamingView
            content: ""
            AssistantMessageView {
                id: streamingView
                width: 560
                message: streamingMessage
                isStreaming: true
            }
        }
    }

    AssistantMessageRenderer { id: answerRenderer }

    Component {
        id: crossBlockComponent
        CrossBlockSelectableMessageText {
            width: 560
            content: "Selected **answer** text"
            workspaceRootPath: ""
            renderer: answerRenderer
        }
    }

    Component {
        id: answerComponent
        MessageTextItem {
            id: answerMessage
            property alias view: answerView
            content: ""
            MarkdownTextView {
                id: answerView
                width: 560
                message: answerMessage
                workspaceRootPath: ""
            }
        }
    }

    // The same answer inside a short scrolling list, as the chat shows it.
    Component {
        id: scrolledAnswerComponent
        Flickable {
            property alias answer: answer
            property alias message: scrolledMessage
            width: 560
            height: 300
            contentHeight: answer.height
            contentY: Math.max(0, contentHeight - height)
            MessageTextItem {
                id: scrolledMessage
                content: ""
            }
            MarkdownTextView {
                id: answer
                width: 560
                message: scrolledMessage
                workspaceRootPath: ""
            }
        }
    }

    // A streaming reply in a short list that follows its end.
    Component {
        id: scrolledStreamComponent
        Flickable {
            property alias view: streamedView
            property alias message: streamedMessage
            width: 560
            height: 300
            contentHeight: streamedView.height
            contentY: Math.max(0, contentHeight - height)
            MessageTextItem {
                id: streamedMessage
                content: ""
            }
            AssistantMessageView {
                id: streamedView
                width: 560
                message: streamedMessage
                isStreaming: true
            }
        }
    }

    Component {
        id: singleDocumentComponent
        TextEdit {
            width: 560
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.Wrap
            font.pixelSize: Units.fontBody
        }
    }

    SignalSpy {
        id: linkSpy
        signalName: "linkActivated"
    }

    TestCase {
        name: "AnswerText"
        when: windowShown

        // A piece made from a delegate that is not ready would be missing from the answer.
        function init() {
            failOnWarning(/Component is not ready/)
        }

        function pieceItems(column, name) {
            const found = []
            for (let index = 0; index < column.children.length; ++index) {
                const child = column.children[index]
                if (child.objectName === name)
                    found.push(child)
            }
            return found.sort((a, b) => a.y - b.y)
        }

        function streamingColumn(view) {
            const piece = findChild(view, "plainText")
            return piece ? piece.parent : null
        }

        // Each piece starts a new line; a line end that closes a piece is
        // not shown, or it would be an empty line.
        function shownStream(view) {
            const column = streamingColumn(view)
            if (!column)
                return null
            const items = pieceItems(column, "plainText")
            return items.map((piece, index) => piece.getText(0, piece.length)
                             + (column.pieces[index].endsWith("\n") ? "\n" : "")).join("")
        }

        function longAnswer(sections) {
            let text = ""
            for (let step = 1; step <= sections; ++step) {
                text += "## Step " + step + "\n\nWe **compute** it with `solve()`, see [docs](https://docs.example/" + step + ").\n\n"
                      + "- one\n- two\n\n| name | value |\n|---|---|\n| a | " + step + " |\n\n> quoted\n\n"
                      + "```python\nprint(" + step + ")\n```\n\n"
            }
            return text
        }

        function luminance(colour) {
            const channel = value => value <= 0.03928 ? value / 12.92 : Math.pow((value + 0.055) / 1.055, 2.4)
            return 0.2126 * channel(colour.r) + 0.7152 * channel(colour.g) + 0.0722 * channel(colour.b)
        }

        function over(top, base) {
            return Qt.rgba(top.r * top.a + base.r * (1 - top.a), top.g * top.a + base.g * (1 - top.a),
                           top.b * top.a + base.b * (1 - top.a), 1)
        }

        function contrast(foreground, background) {
            const a = luminance(foreground)
            const b = luminance(background)
            return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
        }

        function answerTextItem(kind) {
            if (kind === "crossBlock")
                return createTemporaryObject(crossBlockComponent, root)
            const message = createTemporaryObject(kind === "streaming" ? streamingComponent : answerComponent, root)
            message.content = "Selected **answer** text"
            let text = null
            tryVerify(() => (text = findChild(message.view, kind === "streaming" ? "plainText" : "markdownView")) !== null)
            return text
        }

        // Selected answer text stands out from the selection's tint as
        // plainly as unselected text does, in both appearances.
        function test_selectedAnswerTextIsReadable_data() {
            const rows = []
            for (const kind of ["streaming", "markdown", "crossBlock"])
                for (const appearance of ["light", "dark"])
                    rows.push({ tag: kind + " " + appearance, kind: kind, appearance: appearance })
            return rows
        }

        function test_selectedAnswerTextIsReadable(data) {
            const before = AppAppearance.appearance
            AppAppearance.appearance = data.appearance
            try {
                const text = answerTextItem(data.kind)
                for (const base of [AppAppearance.windowBackgroundColor, AppAppearance.cardBackgroundColor]) {
                    const ratio = contrast(text.selectedTextColor, over(text.selectionColor, base))
                    verify(ratio >= 4.5, "contrast " + ratio.toFixed(2))
                }
            } finally {
                AppAppearance.appearance = before
            }
        }

        // A growing reply shows every character it streamed, verbatim, and
        // a reply that changed anywhere but its end is shown anew.
        function test_streamedTextShowsAsItGrows_data() {
            const paragraph = "A finished paragraph of the reply that goes on for a while. ".repeat(12)
            return [
                { tag: "grows by words", steps: ["Hello", "Hello wor", "Hello world **bold**"] },
                { tag: "grows across paragraphs", steps: ["One.", "One.\n\nTwo", "One.\n\nTwo and three.\n"] },
                { tag: "changes before its end", steps: ["Draft one", "Draft two", "Draft two, longer"] },
                { tag: "shrinks", steps: ["A long draft", "A long"] },
                { tag: "grows past many paragraphs",
                  steps: [paragraph, (paragraph + "\n\n").repeat(8) + "Tail", (paragraph + "\n\n").repeat(9) + "Tail grows"] },
                { tag: "changes in an earlier piece",
                  steps: [(paragraph + "\n").repeat(9) + "Tail", "Changed" + (paragraph + "\n").repeat(9) + "Tail grows"] }
            ]
        }

        function test_streamedTextShowsAsItGrows(data) {
            const message = createTemporaryObject(streamingComponent, root)
            const view = message.view
            for (const step of data.steps) {
                message.content = step
                tryVerify(() => shownStream(view) === step, 5000, data.tag)
            }
        }

        // Finished pieces keep their item while the reply grows, whatever
        // its shape: only the last piece is laid out again. The pieces stack
        // with no gap and show no line the reply does not have.
        function test_finishedPiecesKeepTheirItems_data() {
            const sentence = "A sentence of the reply that goes on for a while. "
            return [
                { tag: "paragraphs", reply: (sentence.repeat(12) + "\n\n").repeat(12), lines: 0 },
                { tag: "one paragraph", reply: sentence.repeat(150), lines: 0 },
                { tag: "one list", reply: "- a list item with no blank line\n".repeat(200), lines: 201 },
                { tag: "one code block", reply: "```\n" + "    step(value);\n".repeat(300), lines: 302 }
            ]
        }

        function test_finishedPiecesKeepTheirItems(data) {
            const message = createTemporaryObject(streamingComponent, root)
            const view = message.view
            message.content = data.reply + "Tail"
            tryVerify(() => shownStream(view) === message.content)
            const column = streamingColumn(view)
            const items = pieceItems(column, "plainText")
            verify(items.length > 2, "pieces: " + items.length)
            for (let index = 1; index < items.length; ++index)
                fuzzyCompare(items[index].y, items[index - 1].y + items[index - 1].height, 0.5)
            if (data.lines > 0)
                compare(items.reduce((count, piece) => count + piece.lineCount, 0), data.lines)
            const first = items[0]
            const firstText = first.getText(0, first.length)
            message.content += " grows"
            tryVerify(() => shownStream(view) === message.content)
            compare(pieceItems(column, "plainText")[0], first)
            compare(first.getText(0, first.length), firstText)
        }

        // A long reply streamed in a list keeps items only for the pieces
        // near the view, at the height they had, and shows only those about
        // the view; scrolled back, the list shows the early text again.
        function test_farPiecesOfAStreamGiveUpTheirItems() {
            const list = createTemporaryObject(scrolledStreamComponent, root)
            const line = "    step(value);\n"
            let reply = "```\n"
            for (let count = 0; count < 40; ++count) {
                reply += line.repeat(50)
                list.message.content = reply
                waitForRendering(list)
            }
            const column = streamingColumn(list.view)
            verify(column.pieces.length > 10, "pieces: " + column.pieces.length)
            tryVerify(() => column.builtCount < column.pieces.length / 2, 5000, "built: " + column.builtCount)
            // A built piece more than half a view away leaves the scene, and comes back near it.
            const built = pieceItems(column, "plainText")
            const below = built[built.length - 2]
            const top = below.mapToItem(list.contentItem, 0, 0).y
            list.contentY = top - 1.8 * list.height
            tryVerify(() => !below.visible)
            verify(pieceItems(column, "plainText").indexOf(below) >= 0)
            verify(built[built.length - 1].visible)
            list.contentY = top - list.height / 2
            tryVerify(() => below.visible)
            const height = column.implicitHeight
            list.contentY = 0
            tryVerify(() => pieceItems(column, "plainText").length > 0 && pieceItems(column, "plainText")[0].y === 0)
            const first = pieceItems(column, "plainText")[0]
            tryVerify(() => first.visible)
            compare(first.getText(0, first.length) + "\n", column.pieces[0])
            compare(column.implicitHeight, height)
        }

        // A reply that finishes keeps its draft on screen while its rich text
        // is built aside, then shows the answer in its place.
        function test_finishedReplyKeepsItsDraftUntilItsRichTextIsBuilt() {
            const message = createTemporaryObject(streamingComponent, root)
            const view = message.view
            const reply = longAnswer(12)
            message.content = reply
            tryVerify(() => shownStream(view) === reply)
            view.isStreaming = false
            verify(streamingColumn(view) !== null)
            compare(shownStream(view), reply)
            tryVerify(() => findChild(view, "markdownView") !== null)
            tryVerify(() => findChild(view, "plainText") === null)
            const answer = findChild(view, "markdownView").parent
            tryCompare(answer, "builtCount", answer.pieces.length)
            const shown = pieceItems(answer, "markdownView").map(piece => piece.getText(0, piece.length)).join("\n")
            verify(shown.indexOf("Step 12") >= 0)
            verify(shown.indexOf("**") < 0)
        }

        // A long answer shows every block, as tall as one document of the
        // same rich text, and its links still reach the view.
        function test_longAnswerShowsEveryBlock() {
            const answer = createTemporaryObject(answerComponent, root, { content: longAnswer(40) }).view
            verify(answer.pieces.length > 3)
            tryCompare(answer, "builtCount", answer.pieces.length)
            const pieces = pieceItems(answer, "markdownView")
            const shown = pieces.map(piece => piece.getText(0, piece.length)).join("\n").replace(/\u2029/g, "\n")
            for (let step = 1; step <= 40; ++step) {
                verify(shown.indexOf("Step " + step + "\n") >= 0, "Step " + step)
                verify(shown.indexOf("print(" + step + ")") >= 0, "code " + step)
            }
            verify(shown.indexOf("**") < 0)

            const single = createTemporaryObject(singleDocumentComponent, root, {
                text: answerRenderer.richText(longAnswer(40), "", AppAppearance.controlFillColor, AppAppearance.tertiaryLabelColor,
                                        AppAppearance.infoColor, AppAppearance.separatorColor)
            })
            fuzzyCompare(answer.implicitHeight, single.implicitHeight, 2)

            linkSpy.target = answer
            linkSpy.clear()
            pieces[pieces.length - 1].linkActivated("https://docs.example/40")
            compare(linkSpy.count, 1)
            compare(linkSpy.signalArguments[0][0], "https://docs.example/40")
        }

        // A shown answer whose text is replaced shows the new text, and a
        // shorter one drops the pieces it no longer has.
        function test_finishedAnswerFollowsItsText() {
            const message = createTemporaryObject(answerComponent, root, { content: longAnswer(20) })
            const answer = message.view
            tryCompare(answer, "builtCount", answer.pieces.length)
            const longPieces = answer.pieces.length
            message.content = "Replaced with **one** line"
            tryCompare(answer.pieces, "length", 1)
            verify(longPieces > 1)
            tryCompare(answer, "builtCount", 1)
            const shown = pieceItems(answer, "markdownView")
            compare(shown.length, 1)
            compare(shown[0].getText(0, shown[0].length), "Replaced with one line")
        }

        // In a list, pieces near the view follow a frame at a time; pieces
        // far from it wait until the list comes near them.
        function test_piecesOutOfViewAreBuiltWhenTheListNearsThem() {
            const list = createTemporaryObject(scrolledAnswerComponent, root)
            list.message.content = longAnswer(60)
            verify(list.answer.pieces.length > 5)
            const shownText = () => pieceItems(list.answer, "markdownView").map(piece => piece.getText(0, piece.length))
                                        .join("\n").replace(/\u2029/g, "\n")
            tryVerify(() => shownText().indexOf("print(60)") >= 0)
            verify(shownText().indexOf("Step 30\n") < 0)

            list.contentY = list.contentHeight / 2
            tryVerify(() => shownText().indexOf("Step 30\n") >= 0)
        }
    }
}
