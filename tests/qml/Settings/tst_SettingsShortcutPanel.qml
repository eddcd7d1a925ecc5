import QtQuick
import QtTest
import Zorvath.Features.Settings

// The gear row opens the shortcut panel above it; a press outside, the gear
// row again, "All settings" and the log-in row close it.
Item {
    id: root
    width: 700
    height: 500

    property int elsewhereClicks: 0

    MouseArea {
        id: elsewhere
        x: 400
        y: 20
        width: 200
        height: 200
        onClicked: root.elsewhereClicks += 1
    }

    SettingsShortcutPanelButton {
        id: gearRow
        x: 12
        y: 440
        width: 236
        shortcutState: SettingsShortcutMenuViewModel {}
    }

    SignalSpy { id: loads; target: gearRow; signalName: "loadShortcutData" }
    SignalSpy { id: sections; target: gearRow; signalName: "openSettingsSection" }

    TestCase {
        name: "SettingsShortcutPanel"
        when: windowShown

        // A press acts through calls posted to the event loop; one posted
        // after them runs after them.
        function afterPostedCalls() {
            let ran = false
            Qt.callLater(() => { ran = true })
            tryVerify(() => ran)
        }

        function panel() {
            return findChild(gearRow.Window.contentItem, "settingsShortcutPanel")
        }

        function openPanel() {
            mouseClick(gearRow)
            tryCompare(panel(), "visible", true)
        }

        function cleanup() {
            if (gearRow.isPanelPresented)
                mouseClick(gearRow)
            tryCompare(gearRow, "isPanelPresented", false)
            root.elsewhereClicks = 0
            loads.clear()
            sections.clear()
        }

        function test_gearRowOpensThePanelAboveItAndLoadsTheMenu() {
            openPanel()
            const shown = panel()
            compare(shown.width, 280)
            fuzzyCompare(shown.y + shown.height, gearRow.y - 8, 0.5)
            const menu = findChild(shown, "settingsShortcutMenu")
            fuzzyCompare(shown.height, menu.implicitHeight, 0.5)
            compare(shown.x, gearRow.x)
            compare(loads.count, 1)
        }

        function test_pressInsideKeepsItOpen() {
            openPanel()
            mouseClick(panel(), 20, 20)
            afterPostedCalls()
            verify(panel().visible)
        }

        function test_outsidePressClosesAndStillReachesItsTarget() {
            openPanel()
            mouseClick(elsewhere)
            tryCompare(panel(), "visible", false)
            compare(gearRow.isPanelPresented, false)
            compare(root.elsewhereClicks, 1)
        }

        function test_gearRowAgainCloses() {
            openPanel()
            mouseClick(gearRow)
            tryCompare(panel(), "visible", false)
            compare(gearRow.isPanelPresented, false)
        }

        function test_menuActionsClose_data() {
            return [{ tag: "All settings", row: "allSettingsRow", section: "profile" },
                    { tag: "Log in", row: "logInOutRow", section: "" }]
        }

        function test_menuActionsClose(data) {
            openPanel()
            mouseClick(findChild(panel(), data.row))
            tryCompare(panel(), "visible", false)
            compare(gearRow.isPanelPresented, false)
            compare(sections.count, data.section.length > 0 ? 1 : 0)
            if (data.section.length > 0)
                compare(sections.signalArguments[0][0], data.section)
        }

        function test_eachOpeningLoadsAgain() {
            openPanel()
            mouseClick(gearRow)
            tryCompare(panel(), "visible", false)
            openPanel()
            compare(loads.count, 2)
        }
    }
}
