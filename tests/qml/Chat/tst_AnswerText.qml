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

    TestCase {
        name: "AnswerText"
        when: windowShown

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
    }
}
