import QtQuick
import QtTest
import Zorvath.App
import Zorvath.Localization

Item {
    id: root
    width: 300
    height: 500

    Component {
        id: popoverComponent
        MenuBarPopoverView {
            property int closes: 0
            property int dashboards: 0
            property int quits: 0
            onClose: closes += 1
            onOpenDashboard: dashboards += 1
            onQuit: quits += 1
        }
    }

    TestCase {
        name: "MenuBarPopoverView"
        when: windowShown

        function initTestCase() { LanguageManager.selectedLanguage = "en" }
        function cleanupTestCase() { LanguageManager.selectedLanguage = "system" }

        function test_beforeTheServiceIsHandedOver() {
            const popover = createTemporaryObject(popoverComponent, root, { appDelegate: null })
            compare(findChild(popover, "statusLabel").text, "Unknown")
            verify(findChild(popover, "startButton").visible)
            verify(!popover.running)
            compare(popover.serviceVersionText, "")
        }

        function test_quitIsOfferedWhateverTheServiceState() {
            const popover = createTemporaryObject(popoverComponent, root, { appDelegate: null })
            const quit = findChild(popover, "quitButton")
            verify(quit.visible)
            compare(quit.title, "Quit Zorvath")
            mouseClick(quit)
            compare(popover.quits, 1)
        }
    }
}
