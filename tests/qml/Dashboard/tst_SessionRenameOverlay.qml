import QtQuick
import QtTest
import Zorvath.Features.Dashboard

Item {
    id: root
    width: 800
    height: 600

    SessionRenameOverlay { id: overlay }

    SignalSpy {
        id: saves
        target: overlay
        signalName: "saveRequested"
    }

    TestCase {
        name: "SessionRenameOverlay"
        when: windowShown

        readonly property string chatId: "6F1D3C1A-0B52-4E0F-9D63-3B7A9B2C5E10"

        function field() {
            return findChild(overlay, "nameField")
        }

        function typeDraft(text) {
            field().selectAll()
            keyClick(Qt.Key_Backspace)
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function init() {
            saves.clear()
            overlay.begin(chatId, "Old title")
            tryVerify(() => field().activeFocus)
        }

        function cleanup() {
            overlay.cancel()
        }

        function test_openShowsTheStoredTitle() {
            compare(field().text, "Old title")
            verify(overlay.isPresented)
        }

        // Return saves the draft as typed (the view model trims it); a blank draft cannot be saved.
        function test_return_data() {
            return [
                { tag: "a new name", draft: "Roadmap", saved: true },
                { tag: "spaces around it are handed over", draft: "  Roadmap  ", saved: true },
                { tag: "only spaces", draft: "   ", saved: false }
            ]
        }

        function test_return(data) {
            typeDraft(data.draft)
            compare(findChild(overlay, "saveButton").enabled, data.saved)
            keyClick(Qt.Key_Return)
            compare(saves.count, data.saved ? 1 : 0)
            if (data.saved) {
                compare(saves.signalArguments[0][0], chatId)
                compare(saves.signalArguments[0][1], data.draft)
            }
            compare(overlay.isPresented, !data.saved)
        }

        function test_escapeDiscardsTheDraft() {
            typeDraft("Never stored")
            keyClick(Qt.Key_Escape)
            compare(saves.count, 0)
            verify(!overlay.isPresented)
            overlay.begin(chatId, "Old title")
            compare(field().text, "Old title")
        }
    }
}
