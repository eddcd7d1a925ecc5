import QtQuick
import QtTest
import Zorvath.Features.CatalogKit
import Zorvath.Features.Plugins
import Zorvath.Tests

// The plugins page over a stand-in core: its action bar, its mode picker and
// the install face of catalog rows.
Item {
    id: root
    width: 900
    height: 700

    readonly property string globalListing: '{"plugins": [{"id": "browser", "enabled": true, "origin": "global"}]}'
    readonly property string bundledListing: '{"plugins": [{"id": "browser", "enabled": true, "origin": "bundled"}]}'

    Component {
        id: fixtureComponent
        PluginsPageFixture {}
    }
    Component {
        id: pageComponent
        PluginsTabView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "PluginsTabView"
        when: windowShown

        // Fixtures go after the views built over them, at the next test.
        property var fixtures: []

        function init() {
            for (const fixture of fixtures)
                fixture.destroy()
            fixtures = []
        }

        function showPage(listing) {
            const fixture = fixtureComponent.createObject(root, { listing: listing })
            fixtures.push(fixture)
            const view = createTemporaryObject(pageComponent, root, { page: fixture.page })
            tryVerify(() => !fixture.page.model.isLoadingPluginCatalog
                      && !fixture.page.model.isLoadingPlugins && fixture.page.installedCountText !== "")
            return { fixture: fixture, view: view }
        }

        // Through the item tree: list headers and delegates have no object parent.
        function items(parent, name) {
            let found = []
            const children = (parent && parent.children) ? parent.children : []
            for (let i = 0; i < children.length; ++i) {
                const child = children[i]
                if (child.objectName === name)
                    found.push(child)
                found = found.concat(items(child, name))
            }
            return found
        }
        function shown(parent, name) {
            return items(parent, name).filter(child => child.visible)
        }
        function item(parent, name) {
            return items(parent, name)[0] || null
        }

        function catalogRow(view, displayName) {
            return shown(view, "catalogPluginListRow").find(row => row.displayName === displayName)
        }

        function test_updateAllFollowsGlobalPluginsNotTheSearch() {
            const bundled = showPage(root.bundledListing)
            verify(!item(bundled.view, "updateAllButton").visible)
            bundled.view.destroy()

            const global = showPage(root.globalListing)
            const updateAll = item(global.view, "updateAllButton")
            verify(updateAll.visible)
            verify(updateAll.enabled)
            item(global.view, "searchTextField").text = "nothing is called like this"
            tryCompare(global.fixture.page, "contentState", CatalogContentState.Empty)
            verify(updateAll.visible)
        }

        function test_loadingDisablesRefreshAndUpdateAll() {
            const shownPage = showPage(root.globalListing)
            const updateAll = item(shownPage.view, "updateAllButton")
            const refresh = item(shownPage.view, "refreshButton")
            const installCustom = item(shownPage.view, "installCustomButton")
            verify(refresh.enabled)

            shownPage.fixture.holdsListing = true
            shownPage.fixture.reloadPlugins()
            tryCompare(shownPage.fixture, "heldCount", 1)
            verify(!updateAll.enabled)
            verify(!refresh.enabled)
            compare(refresh.placeholderText, "")
            verify(installCustom.enabled)
            // The list stays while it reloads.
            compare(shownPage.fixture.page.contentState, CatalogContentState.List)
            tryVerify(() => shown(shownPage.view, "catalogPluginListRow").length > 0)

            shownPage.fixture.finishHeld()
            tryVerify(() => refresh.enabled && updateAll.enabled)

            // A forced sync loads the catalog too: the refresh button shows "...".
            shownPage.fixture.page.refresh()
            tryVerify(() => refresh.placeholderText === "...")
            verify(!refresh.enabled)
        }

        function test_modeSwitchKeepsTheSearch() {
            const shownPage = showPage(root.globalListing)
            const field = item(shownPage.view, "searchTextField")
            field.text = "voice"
            tryVerify(() => shown(shownPage.view, "catalogPluginListRow").length === 1)
            mouseClick(item(shownPage.view, "modeSegment_" + CatalogDisplayMode.Installed))
            compare(shownPage.fixture.page.displayMode, CatalogDisplayMode.Installed)
            compare(field.text, "voice")
            tryCompare(shownPage.fixture.page, "contentState", CatalogContentState.Empty)

            mouseClick(item(shownPage.view, "modeSegment_" + CatalogDisplayMode.All))
            compare(field.text, "voice")
            tryVerify(() => shown(shownPage.view, "catalogPluginListRow").length === 1)
            compare(catalogRow(shownPage.view, "Voice").displayName, "Voice")
            // Clearing the search shows the whole mode again.
            mouseClick(item(shownPage.view, "clearButton"))
            tryVerify(() => shown(shownPage.view, "catalogPluginListRow").length === 4)
        }

        function test_onlyTheInstallingRowShowsItsInstallingFace() {
            const shownPage = showPage(root.globalListing)
            tryVerify(() => catalogRow(shownPage.view, "Memo") !== undefined && catalogRow(shownPage.view, "Voice") !== undefined)
            const memoInstall = item(catalogRow(shownPage.view, "Memo"), "pluginInstallControl")
            mouseClick(memoInstall)
            tryCompare(shownPage.fixture, "heldCount", 1)
            compare(shownPage.fixture.page.model.installingCatalogPluginName, "memo")

            tryVerify(() => shown(catalogRow(shownPage.view, "Memo"), "installingText").length === 1)
            verify(!item(catalogRow(shownPage.view, "Memo"), "pluginInstallControl").enabled)
            const voiceInstall = item(catalogRow(shownPage.view, "Voice"), "pluginInstallControl")
            verify(voiceInstall.enabled)
            compare(shown(catalogRow(shownPage.view, "Voice"), "installingText").length, 0)

            shownPage.fixture.finishHeld()
            tryCompare(shownPage.fixture.page.model, "installingCatalogPluginName", "")
            tryVerify(() => shown(shownPage.view, "installingText").length === 0)
        }
    }
}
