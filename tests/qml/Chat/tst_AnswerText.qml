pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Zorvath.Features.Chat

Item {
    id: root
    width: 600
    height: 400

    Component {
        id: streamingComponent
        AssistantMessageView {
            width: 560
            content: ""
            isStreaming: true
        }
    }

    Component {
        id: scrolledAnswerComponent
        Flickable {
            id: flickable
            property alias answer: answer
            width: 560
            height: 300
            contentWidth: width
            contentHeight: answer.height
            MarkdownTextView {
                id: answer
                width: flickable.width
                content: ""
                workspaceRootPath: ""
                renderer: AssistantMessageRenderer {}
            }
        }
    }

    Component {
        id: answerAloneComponent
        MarkdownTextView {
            width: 560
            content: ""
            workspaceRootPath: ""
            renderer: AssistantMessageRenderer {}
        }
    }

    TestCase {
        name: "AnswerText"
        when: windowShown

        function longAnswer(sections) {
            let text = ""
            for (let i = 0; i < sections; ++i)
                text += "## Part " + i + "\n\n" + "A sentence that fills the paragraph with words. ".repeat(30) + "\n\n"
            return text
        }

        function laidOutPieces(answer) {
            let count = 0
            for (let i = 0; i < answer.children.length; ++i) {
                const piece = answer.children[i]
                if (piece.laidOut !== undefined && piece.laidOut)
                    ++count
            }
            return count
        }

        // A growing reply shows every character it streamed, verbatim, and
        // a reply that changed anywhere but its end is shown anew.
        function test_streamedTextShowsAsItGrows_data() {
            return [
                { tag: "grows by words", steps: ["Hello", "Hello wor", "Hello world **bold**"] },
                { tag: "grows across paragraphs", steps: ["One.", "One.\n\nTwo", "One.\n\nTwo and three.\n"] },
                { tag: "changes before its end", steps: ["Draft one", "Draft two", "Draft two, longer"] },
                { tag: "shrinks", steps: ["A long draft", "A long"] }
            ]
        }

        function test_streamedTextShowsAsItGrows(data) {
            const view = createTemporaryObject(streamingComponent, root)
            for (const step of data.steps) {
                view.content = step
                const text = findChild(view, "plainText")
                verify(text !== null)
                compare(text.getText(0, text.length), step)
            }
        }

        // Inside a scrolling chat a long answer lays out the pieces near the
        // screen; scrolling down lays out the rest as they come near.
        function test_longAnswerLaysOutPiecesAsTheyComeIntoView() {
            const flickable = createTemporaryObject(scrolledAnswerComponent, root)
            flickable.answer.content = longAnswer(40)
            const total = flickable.answer.pieces.length
            verify(total > 10)
            tryVerify(() => laidOutPieces(flickable.answer) > 0)
            const first = laidOutPieces(flickable.answer)
            verify(first > 0 && first < total / 2, "laid out " + first + " of " + total)
            while (!flickable.atYEnd) {
                flickable.contentY = Math.min(flickable.contentY + 250, flickable.contentHeight - flickable.height)
                waitForItemPolished(flickable.answer)
            }
            tryVerify(() => laidOutPieces(flickable.answer) === total)
        }

        // Without a scrolling view around it every piece shows at once.
        function test_answerAloneShowsEveryPiece() {
            const answer = createTemporaryObject(answerAloneComponent, root)
            answer.content = longAnswer(12)
            compare(laidOutPieces(answer), answer.pieces.length)
        }
    }
}
