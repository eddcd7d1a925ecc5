import QtQuick
import QtTest
import Zorvath.Features.Skills

// The repository install card: when it can install, and what it hands on.
Item {
    id: root
    width: 600
    height: 400

    Component {
        id: sheetComponent
        ManualSkillInstallSheet {
            isInstalling: false
        }
    }

    TestCase {
        name: "ManualSkillInstallSheet"
        when: windowShown

        function findChild(parent, name) {
            const children = parent.children || []
            for (let i = 0; i < children.length; ++i) {
                if (children[i].objectName === name)
                    return children[i]
                const found = findChild(children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_canInstall_data() {
            return [
                { tag: "empty", text: "", installing: false, canInstall: false },
                { tag: "blanks, tabs and line breaks", text: " \t\n ", installing: false, canInstall: false },
                { tag: "an address", text: "owner/repo", installing: false, canInstall: true },
                { tag: "while installing", text: "owner/repo", installing: true, canInstall: false }
            ]
        }

        function test_canInstall(data) {
            const sheet = createTemporaryObject(sheetComponent, root, { isInstalling: data.installing })
            findChild(sheet, "repositoryField").text = data.text
            compare(sheet.canInstall, data.canInstall)
            compare(findChild(sheet, "manualInstallButton").enabled, data.canInstall)
            compare(findChild(sheet, "repositoryField").enabled, !data.installing)
            compare(findChild(sheet, "manualCancelButton").enabled, !data.installing)
        }

        function test_installHandsOnTheTextAsTyped() {
            const sheet = createTemporaryObject(sheetComponent, root)
            const requested = signalSpy.createObject(sheet, { target: sheet, signalName: "installRequested" })
            const field = findChild(sheet, "repositoryField")
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(requested.count, 0)
            field.text = "  owner/repo  "
            keyClick(Qt.Key_Return)
            compare(requested.count, 1)
            compare(requested.signalArguments[0][0], "  owner/repo  ")
            mouseClick(findChild(sheet, "manualInstallButton"))
            compare(requested.count, 2)
            compare(requested.signalArguments[1][0], "  owner/repo  ")
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
