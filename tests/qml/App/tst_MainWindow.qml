import QtQuick
import QtQuick.Templates as T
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

    Component {
        id: tooltipSource
        Item {
            width: 80; height: 30
            property alias tooltip: anchor
            UnifiedTooltipAnchor { id: anchor; anchors.fill: parent; title: "Quit Zorvath" }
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

        function test_tooltipLayerMadeForTheFirstTooltip() {
            compare(UnifiedTooltipPresenter.activeId, "", "no tooltip is asked for yet")
            const layer = findChild(window.contentItem, "tooltipLayerLoader")
            verify(layer.item === null)
            verify(findChild(window.T.Overlay.overlay, "tooltipSurface") === null)

            const source = createTemporaryObject(tooltipSource, window.contentItem, { x: 400, y: 300 })
            source.tooltip.present()
            tryCompare(UnifiedTooltipPresenter, "isPresented", true)
            verify(layer.item !== null)
            const surface = findChild(window.T.Overlay.overlay, "tooltipSurface")
            verify(surface !== null, "the surface is in the window's overlay")
            const shown = Array.prototype.filter.call(surface.children, bubble => bubble.visible)
            compare(shown.length, 1)
            compare(shown[0].content.title, "Quit Zorvath")
            const frame = UnifiedTooltipPresenter.visibleFrame
            compare(frame.width, shown[0].implicitWidth, "the first tooltip is measured from its text")

            UnifiedTooltipPresenter.hide(source.tooltip.anchorId)
            verify(!UnifiedTooltipPresenter.isPresented)
            verify(layer.item !== null, "the layer stays for the next tooltip")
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
