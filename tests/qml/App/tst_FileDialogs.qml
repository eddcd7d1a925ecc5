pragma ComponentBehavior: Bound

import QtCore
import QtQuick
import QtTest
import Zorvath.DesignSystem
import Zorvath.Features.Chat
import Zorvath.Tests

// Every file and folder dialog of the app opens for real in the window, with
// a title and in the user's own folders: the composer's through its attach
// menu, the others from their files as their pages open them. A dialog that
// cannot load shows an alert with what failed, and the app goes on.
Item {
    id: root
    width: 900
    height: 700

    ChatComposerViewModel { id: composer }

    ComposerInputCard {
        id: card
        y: 500
        width: root.width
        composer: composer
        composerState: null
    }

    FileDialogOpener {
        id: opener
    }

    AttachmentFixture { id: fixture }

    TestCase {
        name: "FileDialogs"
        when: windowShown

        readonly property string qml: "qrc:/qt/qml/Zorvath/Features/"
        property var qtDialogs: []

        function initTestCase() {
            qtDialogs = FileDialogSupport.checkedFiles.slice()
        }

        function cleanup() {
            FileDialogSupport.checkedFiles = qtDialogs
            for (const shown of [opener.dialog, findChild(card, "attachPicker").dialog]) {
                if (shown)
                    shown.close()
            }
        }

        function test_composerAttachMenuOpensItsDialogs_data() {
            return [
                { tag: "files", item: "attachFilesItem" },
                { tag: "folder", item: "attachFolderItem" }
            ]
        }

        function test_composerAttachMenuOpensItsDialogs(data) {
            mouseClick(findChild(card, "attachButton"))
            const menu = findChild(card, "attachMenu")
            tryVerify(() => menu && menu.opened)
            const item = menu.itemAt(data.item === "attachFilesItem" ? 0 : 1)
            compare(item.objectName, data.item)
            mouseClick(item)
            const picker = findChild(card, "attachPicker")
            tryVerify(() => picker.dialog !== null && picker.dialog.visible)
            compare(picker.failure, "")
        }

        function test_eachDialogOpens_data() {
            const home = StandardPaths.writableLocation(StandardPaths.HomeLocation)
            const documents = StandardPaths.writableLocation(StandardPaths.DocumentsLocation)
            return [
                { tag: "export a chat", file: "Dashboard/Sidebar/SidebarExportDialog.qml", folder: documents,
                  properties: { actions: null, sessionId: "6F1C2A34-0000-4000-8000-000000000001", proposedFileName: "Plan my week.md" } },
                { tag: "add a project", file: "Dashboard/Sidebar/SidebarProjectFolderDialog.qml", folder: home,
                  properties: { actions: null, agentId: "main" } },
                { tag: "install a plugin from a file", file: "Plugins/Views/PluginFilePicker.qml", folder: home,
                  properties: { form: null } },
                { tag: "export the gateway log", file: "Status/Views/LogsExportDialog.qml", folder: documents,
                  properties: { page: fixture.logsPage() } },
                { tag: "attach files", file: "Chat/Composer/ComposerFilePicker.qml", folder: home,
                  properties: { composer: composer } },
                { tag: "attach a folder", file: "Chat/Composer/ComposerFolderPicker.qml", folder: home,
                  properties: { composer: composer } }
            ]
        }

        function test_eachDialogOpens(data) {
            opener.open(qml + data.file, data.properties)
            compare(opener.failure, "")
            verify(opener.dialog !== null)
            tryVerify(() => opener.dialog.visible)
            verify(!opener.alert || !opener.alert.visible)
            // It says what it asks for, and starts in the user's folders, not the program's.
            verify(opener.dialog.title !== "")
            compare(String(opener.dialog.currentFolder), String(data.folder))
        }

        // Qt's own dialog lacking a module it needs, and a dialog file that
        // does not load: an alert says what to do instead of a crash, the raw
        // failure folded behind its details.
        function test_aDialogThatCannotLoadShowsAnError_data() {
            return [
                { tag: "Qt's dialog cannot load", broken: true, file: "Chat/Composer/ComposerFilePicker.qml" },
                { tag: "the dialog's file cannot load", broken: false, file: "Chat/Composer/NoSuchPicker.qml" }
            ]
        }

        function test_aDialogThatCannotLoadShowsAnError(data) {
            if (data.broken)
                FileDialogSupport.checkedFiles = [Qt.resolvedUrl("BrokenDialogImplementation.qml")]
            opener.open(qml + data.file, { composer: composer })
            verify(opener.dialog === null)
            verify(opener.failure !== "")
            verify(opener.failure.indexOf(data.broken ? "Qt.labs.nosuchmodule" : "NoSuchPicker.qml") >= 0, opener.failure)
            const alert = opener.alert
            verify(alert)
            compare(alert.objectName, "fileDialogFailure")
            tryVerify(() => alert.opened)
            // The engine's error, with its file paths, only behind the details button.
            verify(alert.message.indexOf(opener.failure) < 0, alert.message)
            mouseClick(findChild(alert, "fileDialogFailureDetails"))
            verify(alert.message.indexOf(opener.failure) >= 0)
            mouseClick(findChild(alert, "fileDialogFailureOk"))
            tryVerify(() => !alert.visible)
        }
    }
}
