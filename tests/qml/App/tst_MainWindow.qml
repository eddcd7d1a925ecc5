import QtQuick
import QtTest
import Zorvath.App
import Zorvath.DesignSystem
import Zorvath.Localization

Item {
    id: root
    width: 400
    height: 300

    Main {
        id: window
        app: null
        visible: false
    }

    ViewStateStore { id: store }

    // A screen as the window builds it: its text lives in the view state store.
    Component {
        id: screen
        UnifiedSearchField {
            viewState: store
            stateKey: "search.screen"
        }
    }

    Component {
        id: scopedLoader
        LanguageScopedLoader {
            property int loads: 0
            canLoad: true
            sourceComponent: screen
            onLoaded: loads += 1
        }
    }

    TestCase {
        name: "MainWindow"
        when: windowShown

        function cleanupTestCase() {
            LanguageManager.selectedLanguage = "system"
        }

        function test_minimumSize() {
            compare(window.minimumWidth, 960)
            compare(window.minimumHeight, 680)
        }

        function test_noContentWithoutTheApplication() {
            const loader = findChild(window.contentItem, "contentLoader")
            verify(loader.item === null)
        }

        function test_languageChangeRebuildsTheContentAndKeepsTheDraft() {
            const loader = createTemporaryObject(scopedLoader, root)
            tryVerify(() => loader.item !== null)
            const before = loader.item
            before.text = "half-typed query"
            LanguageManager.selectedLanguage = LanguageManager.selectedLanguage === "fr" ? "de" : "fr"
            tryVerify(() => loader.item !== null && loader.item !== before)
            compare(loader.loads, 2)
            compare(loader.item.text, "half-typed query")
        }

        function test_noContentWhileItCannotLoad() {
            const loader = createTemporaryObject(scopedLoader, root, { canLoad: false })
            verify(loader.item === null)
            LanguageManager.selectedLanguage = LanguageManager.selectedLanguage === "fr" ? "de" : "fr"
            verify(loader.item === null)
            loader.canLoad = true
            tryVerify(() => loader.item !== null)
        }
    }
}
