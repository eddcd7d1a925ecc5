import QtQuick
import QtTest
import Zorvath.App
import Zorvath.Localization

TestCase {
    name: "MainWindow"
    when: windowShown

    QtObject {
        id: stubApp
        property int appearances: 0
        property var authManager: null
        property var services: null
        property var appDelegate: null
        function appearanceAction() { appearances += 1 }
    }

    Main {
        id: window
        visible: false
    }

    Main {
        id: appWindow
        app: stubApp
        visible: false
    }

    function cleanupTestCase() {
        LanguageManager.selectedLanguage = "system"
    }

    function test_minimumSize() {
        compare(window.minimumWidth, 960)
        compare(window.minimumHeight, 680)
    }

    function test_languageChangeRebuildsTheContent() {
        const loader = findChild(appWindow.contentItem, "contentLoader")
        tryVerify(() => loader.item !== null)
        const before = loader.item
        const appearances = stubApp.appearances
        LanguageManager.selectedLanguage = LanguageManager.selectedLanguage === "fr" ? "de" : "fr"
        tryVerify(() => loader.item !== null && loader.item !== before)
        compare(stubApp.appearances, appearances + 1)
    }
}
