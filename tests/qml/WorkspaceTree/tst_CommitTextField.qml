import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Zorvath.Features.WorkspaceTree

// The name field of the tree's edit rows: focused with its text selected,
// one commit when editing ends, and Escape cancelling without a commit.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: fieldComponent
        CommitTextField {
            width: 240
            initialText: "notes.txt"
        }
    }

    TextField {
        id: elsewhere
        y: 100
        width: 200
    }

    SignalSpy { id: commits; signalName: "committed" }
    SignalSpy { id: cancels; signalName: "cancelled" }
    SignalSpy { id: edits; signalName: "edited" }

    TestCase {
        name: "CommitTextField"
        when: windowShown

        property CommitTextField field: null

        function init() {
            field = createTemporaryObject(fieldComponent, root)
            for (const spy of [commits, cancels, edits]) {
                spy.clear()
                spy.target = field
            }
            tryVerify(() => field.activeFocus)
        }

        function test_showsFocusedWithTheOldNameSelected() {
            compare(field.objectName, "commitTextField")
            compare(field.text, "notes.txt")
            compare(field.selectedText, "notes.txt")
            keyClick(Qt.Key_A)
            compare(field.text, "a")
            compare(edits.count, 1)
            compare(edits.signalArguments[0][0], "a")
        }

        function test_endingCommitsOnce_data() {
            return [
                { tag: "Return", key: Qt.Key_Return },
                { tag: "keypad Enter", key: Qt.Key_Enter },
                { tag: "focus moving away", key: -1 }
            ]
        }

        function test_endingCommitsOnce(data) {
            keyClick(Qt.Key_B)
            if (data.key < 0)
                elsewhere.forceActiveFocus()
            else
                keyClick(data.key)
            field.focus = false
            elsewhere.forceActiveFocus()
            compare(commits.count, 1)
            compare(commits.signalArguments[0][0], "b")
            compare(cancels.count, 0)
        }

        function test_escapeCancelsWithoutCommitting() {
            keyClick(Qt.Key_C)
            keyClick(Qt.Key_Escape)
            elsewhere.forceActiveFocus()
            compare(cancels.count, 1)
            compare(commits.count, 0)
        }

        function test_anOwnerRedrawKeepsTheTypedText() {
            keyClick(Qt.Key_D)
            field.initialText = "renamed elsewhere"
            compare(field.text, "d")
        }
    }
}
