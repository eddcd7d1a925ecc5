import QtQuick
import QtTest
import Zorvath.Features.CatalogKit
import Zorvath.Features.Plugins
import Zorvath.Tests

// The plugin detail card over the plugins page: its actions in each state,
// the uninstall confirmation, the backdrop, and its installed state following
// the list.
Item {
    id: root
    width: 1000
    height: 800

    readonly property string listing: '{"plugins": [{"id": "browser", "enabled": true, "origin": "global"},'
                                      + ' {"id": "speech", "enabled": false, "origin": "bundled"}]}'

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
        name: "PluginDetailCard"
        when: windowShown

        // Fixtures go after the views built over them, at the next test.
        property var fixtures: []

        function init() {
            for (const fixture of fixtures)
                fixture.destroy()
            fixtures = []
        }

        function showPage() {
            const fixture = fixtureComponent.createObject(root, { listing: root.listing })
            fixtures.push(fixture)
            const view = createTemporaryObject(pageComponent, root, { page: fixture.page })
            tryVerify(() => !fixture.page.model.isLoadingPluginCatalog && !fixture.page.model.isLoadingPlugins
                      && fixture.page.installedCountText !== "")
            fixture.page.displayMode = CatalogDisplayMode.All
            return { fixture: fixture, view: view, card: fixture.page.detailCard }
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

        function openRow(view, rowName, displayName) {
            let row
            tryVerify(() => (row = shown(view, rowName).find(item => item.displayName === displayName)) !== undefined)
            mouseClick(row, 10, row.height / 2)
            tryCompare(item(view, "pluginDetailOverlay"), "opacity", 1)
        }

        function visibleActions(view) {
            return ["detailInstallButton", "detailUpdateButton", "detailUninstallButton", "detailToggleButton"]
                .filter(name => shown(view, name).length === 1)
        }

        function test_actionsPerState_data() {
            return [
                { tag: "not installed", row: "catalogPluginListRow", name: "Voice",
                  actions: ["detailInstallButton"], enabled: true },
                { tag: "not installable", row: "catalogPluginListRow", name: "Legacy",
                  actions: ["detailInstallButton"], enabled: false },
                { tag: "global and enabled", row: "catalogPluginListRow", name: "Browser",
                  actions: ["detailUpdateButton", "detailUninstallButton", "detailToggleButton"], enabled: true },
                { tag: "bundled and disabled", row: "installedPluginListRow", name: "",
                  actions: ["detailToggleButton"], enabled: true }
            ]
        }
        function test_actionsPerState(data) {
            const page = showPage()
            let name = data.name
            if (name === "") {
                tryVerify(() => shown(page.view, "installedPluginListRow").length === 1)
                name = shown(page.view, "installedPluginListRow")[0].displayName
            }
            openRow(page.view, data.row, name)
            tryVerify(() => page.card.isPresented)
            tryCompare(page.card, "displayName", name)
            compare(visibleActions(page.view), data.actions)
            for (const action of data.actions)
                compare(item(page.view, action).enabled, data.enabled, action)
            verify(item(page.view, "detailCloseButton").enabled)
        }

        function test_busyDimsEveryActionButInstallAndClose() {
            const page = showPage()
            page.fixture.holdPattern = "plugins update"
            openRow(page.view, "catalogPluginListRow", "Browser")
            tryVerify(() => page.card.isPresented)
            mouseClick(item(page.view, "detailUpdateButton"))
            tryCompare(page.fixture, "heldCount", 1)
            for (const action of ["detailUpdateButton", "detailUninstallButton", "detailToggleButton"]) {
                const button = item(page.view, action)
                verify(!button.enabled, action)
                compare(button.opacity, 0.58)
            }
            verify(item(page.view, "detailCloseButton").enabled)

            // The backdrop keeps the card while the update runs.
            mouseClick(root, 5, 5)
            verify(page.card.isPresented)
            page.fixture.finishHeld()
            tryVerify(() => item(page.view, "detailUpdateButton").enabled)
            mouseClick(root, 5, 5)
            tryVerify(() => !page.card.isPresented)
        }

        function test_uninstallAsksFirst() {
            const page = showPage()
            openRow(page.view, "catalogPluginListRow", "Browser")
            tryVerify(() => page.card.isPresented)
            const uninstalls = () => page.fixture.lines.filter(line => line.indexOf("plugins uninstall") >= 0).length
            mouseClick(item(page.view, "detailUninstallButton"))
            const dialog = findChild(item(page.view, "pluginCatalogDetailSheet"), "uninstallConfirm")
            tryVerify(() => dialog.opened)
            compare(uninstalls(), 0)
            mouseClick(findChild(dialog, "cancelUninstallButton"))
            tryVerify(() => !dialog.visible)
            compare(uninstalls(), 0)

            mouseClick(item(page.view, "detailUninstallButton"))
            tryVerify(() => dialog.opened)
            mouseClick(findChild(dialog, "confirmUninstallButton"))
            tryCompare(page.fixture.page.model, "isPerformingAction", false)
            compare(uninstalls(), 1)
        }

        function test_openCardTurnsInstalledAfterTheReload() {
            const page = showPage()
            openRow(page.view, "catalogPluginListRow", "Voice")
            tryVerify(() => page.card.isPresented)
            verify(!page.card.isInstalled)
            page.fixture.listing = '{"plugins": [{"id": "Voice", "enabled": true, "origin": "global"}]}'
            page.fixture.reloadPlugins()
            tryVerify(() => page.card.isInstalled)
            compare(visibleActions(page.view), ["detailUpdateButton", "detailUninstallButton", "detailToggleButton"])
            // The source, installed, loaded and the catalog's version.
            compare(page.card.chips.length, 4)
        }
    }
}
