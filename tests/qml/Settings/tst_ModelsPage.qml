import QtQuick
import QtTest
import Zorvath.DesignSystem
import Zorvath.Features.Settings
import Zorvath.Tests

Item {
    id: root
    width: 900
    height: 700

    UnifiedTooltipLayer {}

    Component {
        id: pageComponent
        ModelsPageContent {
            property var removedFallbacks: []
            property var removedImageFallbacks: []
            property int refreshes: 0
            width: 900
            height: 700
            modelSettings: ScriptedModelSettings {}
            isPerformingAction: false
            onRefreshRequested: refreshes += 1
            onRemoveFallbackRequested: modelId => removedFallbacks = removedFallbacks.concat([modelId])
            onRemoveImageFallbackRequested: modelId => removedImageFallbacks = removedImageFallbacks.concat([modelId])
        }
    }

    Component {
        id: tagComponent
        FallbackTag {
            property int removals: 0
            modelId: "a/one"
            color: "orange"
            isPerformingAction: false
            onRemove: removals += 1
        }
    }

    readonly property var threeModels: [
        { modelId: "a/default", isDefault: true },
        { modelId: "a/vision", supportsImage: true, local: true },
        { modelId: "a/plain", authenticated: true }
    ]

    TestCase {
        name: "ModelsPage"
        when: windowShown

        function visibleNamed(page, name) {
            const item = findChild(page, name)
            return item !== null && item.visible
        }

        function test_states_data() {
            return [
                { tag: "loaded", rows: root.threeModels, loading: false, list: true, loadingView: false, empty: false },
                { tag: "reload keeps the rows", rows: root.threeModels, loading: true, list: true, loadingView: false, empty: false },
                { tag: "loading", rows: [], loading: true, list: false, loadingView: true, empty: false },
                { tag: "empty", rows: [], loading: false, list: false, loadingView: false, empty: true }
            ]
        }

        function test_states(data) {
            const page = createTemporaryObject(pageComponent, root)
            page.modelSettings.script(data.rows, [], [], "", data.loading)
            compare(visibleNamed(page, "modelList"), data.list)
            compare(visibleNamed(page, "cliHint"), data.list)
            compare(visibleNamed(page, "modelCount"), data.list)
            compare(visibleNamed(page, "modelsLoading"), data.loadingView)
            compare(visibleNamed(page, "modelsEmpty"), data.empty)
            compare(visibleNamed(page, "modelsRefreshStatus"), data.loading)
            compare(findChild(page, "refreshModelsButton").enabled, !data.loading)
        }

        function test_threeModelsGiveThreeRowsAndTwoDividers() {
            const page = createTemporaryObject(pageComponent, root)
            page.modelSettings.script(root.threeModels, [], [], "", false)
            let rows = 0
            let dividers = 0
            const list = findChild(page, "modelList")
            const stack = [list]
            while (stack.length > 0) {
                const item = stack.pop()
                if (item.objectName === "modelRow")
                    rows += 1
                if (item.objectName === "modelDivider" && item.visible)
                    dividers += 1
                for (let i = 0; i < item.children.length; ++i)
                    stack.push(item.children[i])
            }
            compare(rows, 3)
            compare(dividers, 2)
        }

        function test_fallbacksCardShowsOnlyChainsWithEntries() {
            const page = createTemporaryObject(pageComponent, root)
            page.modelSettings.script(root.threeModels, [], [], "", false)
            verify(!findChild(page, "fallbacksCard").visible)
            page.modelSettings.script(root.threeModels, [], ["a/vision"], "a/vision", false)
            verify(findChild(page, "fallbacksCard").visible)
            tryVerify(() => findChild(page, "fallbackTag") !== null)
        }

        function test_removingATagCallsItsChainsAction() {
            const page = createTemporaryObject(pageComponent, root)
            page.modelSettings.script(root.threeModels, ["a/missing"], [], "", false)
            const tag = findChild(page, "fallbackTag")
            verify(tag !== null)
            tryVerify(() => tag.width > 0)
            mouseClick(findChild(tag, "removeFallbackButton"))
            compare(page.removedFallbacks, ["a/missing"])
            compare(page.removedImageFallbacks, [])
        }

        function test_busyTagIgnoresClicks() {
            const tag = createTemporaryObject(tagComponent, root, { isPerformingAction: true })
            tryVerify(() => tag.width > 0)
            mouseClick(findChild(tag, "removeFallbackButton"))
            compare(tag.removals, 0)
            tag.isPerformingAction = false
            mouseClick(findChild(tag, "removeFallbackButton"))
            compare(tag.removals, 1)
        }
    }
}
