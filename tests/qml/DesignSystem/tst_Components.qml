import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtTest
import Zorvath.DesignSystem

Item {
    id: root
    width: 800
    height: 600

    UnifiedTooltipLayer {}
    ViewStateStore { id: viewState }

    Component { id: searchComponent; UnifiedSearchField { width: 300; placeholder: "Search" } }
    Component {
        id: buttonComponent
        CatalogActionButton {
            property int clicks: 0
            width: 100; height: 30
            title: "Install"; loadingTitle: "Installing"; completedTitle: "Installed"
            systemImage: "arrow.down.circle"
            onClicked: clicks += 1
        }
    }
    Component { id: settingsButtonComponent; SettingsButton { text: "Save" } }
    Component {
        id: linkComponent
        TextLinkButton {
            property int clicks: 0
            text: "View result"
            onClicked: clicks += 1
        }
    }
    Component {
        id: overlayComponent
        DashboardModalOverlay {
            property int dismissals: 0
            scrimOpacity: 0.001
            onDismiss: dismissals += 1
            Rectangle { width: 200; height: 100; color: "white" }
        }
    }
    Component {
        id: tooltipComponent
        Rectangle {
            x: 300; y: 300; width: 80; height: 30
            property alias tooltip: anchor
            UnifiedTooltipAnchor { id: anchor; anchors.fill: parent; title: "Start"; detail: "Runs the gateway" }
        }
    }
    Component {
        id: namingTooltipComponent
        Rectangle {
            width: 80; height: 30
            property alias tooltip: namingAnchor
            Accessible.name: "Own name"
            UnifiedTooltipAnchor { id: namingAnchor; anchors.fill: parent; title: "Start" }
        }
    }
    Component {
        id: focusRingComponent
        Rectangle {
            id: ringOwner
            x: 20; y: 20; width: 80; height: 30
            property alias ring: ring
            activeFocusOnTab: true
            FocusRing { id: ring; shown: ringOwner.activeFocus; radius: 7 }
        }
    }
    Component {
        id: popupTooltipComponent
        Popup {
            x: 200; y: 200; width: 200; height: 100
            modal: true
            z: 50
            property alias tooltip: popupAnchor
            Rectangle {
                anchors.fill: parent
                UnifiedTooltipAnchor { id: popupAnchor; anchors.fill: parent; title: "Inside a dialog" }
            }
        }
    }
    Component {
        id: coveringPopupComponent
        Popup {
            x: 0; y: 0; width: 800; height: 600
            modal: true
        }
    }
    Component {
        id: scrollComponent
        SmoothScrollView {
            width: 300; height: 200
            hideDelay: 50
            Rectangle { width: 300; height: 1000 }
        }
    }
    Component { id: iconComponent; AgentAvatarImage { size: 20 } }
    Component { id: cursorComponent; CursorDotTrackingView { width: 400; height: 400; disabledFrames: [Qt.rect(100, 100, 50, 50)] } }
    Component { id: shimmerComponent; ShimmeringStatusText { text: "Thinking"; duration: 1.8 } }
    Component {
        id: pressableComponent
        PressableArea {
            property int clicks: 0
            width: 200; height: 30
            text: "SOUL.md"
            expandable: true
            onClicked: clicks += 1
        }
    }
    Component { id: secretComponent; AppTextField { width: 200; placeholderText: "Enter App Key"; echoMode: TextInput.Password } }

    TestCase {
        name: "Components"
        when: windowShown

        function test_viewStateOutlivesTheView() {
            const keyed = { viewState: viewState, stateKey: "components.search" }
            let field = createTemporaryObject(searchComponent, root, keyed)
            field.text = "draft"
            field.destroy()
            field = createTemporaryObject(searchComponent, root, keyed)
            compare(field.text, "draft")
            compare(createTemporaryObject(searchComponent, root, { viewState: viewState, stateKey: "other" }).text, "")
            compare(createTemporaryObject(searchComponent, root).text, "", "no key, no kept text")

            const scrolled = { viewState: viewState, stateKey: "components.scroll" }
            let scroll = createTemporaryObject(scrollComponent, root, scrolled)
            scroll.flickable.contentY = 300
            scroll.destroy()
            scroll = createTemporaryObject(scrollComponent, root, scrolled)
            compare(scroll.flickable.contentY, 300)
        }

        function test_searchFieldClearButton() {
            const field = createTemporaryObject(searchComponent, root)
            const clear = findChild(field, "clearButton")
            verify(!clear.visible)
            field.text = " "
            verify(clear.visible, "spaces are not empty")
            mouseClick(clear)
            compare(field.text, "")
            verify(!clear.visible)
        }

        function test_catalogButtonClicksOnlyWhenNormal_data() {
            return [
                { tag: "normal", state: CatalogActionButtonStyle.Normal, clicks: 1, opacity: 1 },
                { tag: "loading", state: CatalogActionButtonStyle.Loading, clicks: 0, opacity: 0.55 },
                { tag: "completed", state: CatalogActionButtonStyle.Completed, clicks: 0, opacity: 0.55 },
                { tag: "disabled", state: CatalogActionButtonStyle.Disabled, clicks: 0, opacity: 0.55 },
            ]
        }

        function test_catalogButtonClicksOnlyWhenNormal(data) {
            const button = createTemporaryObject(buttonComponent, root, { buttonState: data.state })
            mouseClick(button)
            compare(button.clicks, data.clicks)
            fuzzyCompare(button.opacity, data.opacity, 0.001)
        }

        function test_catalogButtonTitles() {
            const button = createTemporaryObject(buttonComponent, root)
            compare(button.shownTitle, "Install")
            button.buttonState = CatalogActionButtonStyle.Completed
            compare(button.shownTitle, "Installed")
            compare(button.shownImage, "", "no completed image: plain text")
            button.buttonState = CatalogActionButtonStyle.Loading
            compare(button.shownTitle, "Installing")
        }

        // A text link is a named link a click, Return or the accessible press action follows.
        function test_textLinkIsANamedLink() {
            const link = createTemporaryObject(linkComponent, root)
            compare(link.Accessible.role, Accessible.Link)
            compare(link.Accessible.name, "View result")
            mouseClick(link)
            link.forceActiveFocus(Qt.TabFocusReason)
            verify(link.visualFocus)
            keyClick(Qt.Key_Return)
            compare(link.clicks, 2)
        }

        function test_overlayDismissal() {
            const overlay = createTemporaryObject(overlayComponent, root)
            mouseClick(overlay, 5, 5)
            compare(overlay.dismissals, 1, "a nearly invisible scrim still takes taps")
            const panel = findChild(overlay, "panelArea")
            mouseClick(panel, 10, 10) // inside the 28 pt margin
            mouseClick(panel, panel.width / 2, panel.height / 2)
            compare(overlay.dismissals, 1)
            overlay.isDismissDisabled = true
            mouseClick(overlay, 5, 5)
            compare(overlay.dismissals, 1)
        }

        function test_overlayOffsetMovesOnlyTheContent() {
            const overlay = createTemporaryObject(overlayComponent, root, { verticalOffset: -40 })
            const panel = findChild(overlay, "panelArea")
            const scrim = findChild(overlay, "scrim")
            compare(panel.y, (overlay.height - panel.height) / 2 - 40)
            compare(scrim.y, 0)
        }

        function test_overlayRemovalFadesOut() {
            const overlay = createTemporaryObject(overlayComponent, root)
            tryCompare(overlay, "opacity", 1)
            compare(overlay.scale, 1)
            overlay.isPresented = false
            verify(overlay.visible, "still seen while it fades out")
            mouseClick(overlay, 5, 5)
            compare(overlay.dismissals, 0, "a fading overlay takes no taps")
            tryCompare(overlay, "visible", false)
            compare(overlay.opacity, 0)
            fuzzyCompare(overlay.scale, 0.985, 0.0001)
            overlay.isPresented = true
            verify(overlay.visible)
            tryCompare(overlay, "opacity", 1)
            compare(overlay.scale, 1)
        }

        function test_tooltipFollowsHover() {
            const view = createTemporaryObject(tooltipComponent, root)
            mouseMove(view, 10, 10)
            tryCompare(UnifiedTooltipPresenter, "isPresented", true)
            compare(UnifiedTooltipPresenter.activeId, view.tooltip.anchorId)
            const frame = UnifiedTooltipPresenter.visibleFrame
            verify(frame.y + frame.height <= 300 - 6 + 0.5, "above the source")
            mouseMove(root, 700, 50)
            tryCompare(UnifiedTooltipPresenter, "isPresented", false)
        }

        function test_tooltipHiddenWhenAnchorGoes() {
            const view = createTemporaryObject(tooltipComponent, root)
            mouseMove(view, 10, 10)
            tryCompare(UnifiedTooltipPresenter, "isPresented", true)
            view.destroy()
            tryCompare(UnifiedTooltipPresenter, "isPresented", false)
            mouseMove(root, 700, 50)
        }

        function test_tooltipDrawnAbovePopups() {
            const popup = createTemporaryObject(popupTooltipComponent, root)
            popup.open()
            tryCompare(popup, "opened", true)
            mouseMove(popup.contentItem, 20, 20)
            tryCompare(UnifiedTooltipPresenter, "isPresented", true)
            compare(UnifiedTooltipPresenter.activeId, popup.tooltip.anchorId)
            const surface = findChild(root.T.Overlay.overlay, "tooltipSurface")
            verify(surface !== null, "the tooltip surface shares the popups' overlay")
            verify(Array.prototype.some.call(surface.children, bubble => bubble.visible), "the shown bubble is in it")
            verify(surface.z > popup.z)
            popup.close()
            mouseMove(root, 700, 50)
            tryCompare(UnifiedTooltipPresenter, "isPresented", false)
        }

        // A dialog over an item takes the pointer from it: the item's
        // tooltip goes and stays away while the pointer moves over the
        // dialog, whether it is an overlay of the window or a popup.
        // The title names the item; with no title, or when it names nothing,
        // the item has its own name back.
        function test_tooltipTitleNamesItsItem() {
            const view = createTemporaryObject(namingTooltipComponent, root)
            compare(view.Accessible.name, "Start")
            view.tooltip.title = "Stop"
            compare(view.Accessible.name, "Stop")
            view.tooltip.title = ""
            compare(view.Accessible.name, "Own name")
            view.tooltip.title = "Again"
            compare(view.Accessible.name, "Again")
            view.tooltip.namesItsItem = false
            compare(view.Accessible.name, "Own name")
            view.tooltip.title = "A path"
            compare(view.Accessible.name, "Own name")
        }

        function test_focusRingMadeAtFirstFocusThenKept() {
            const owner = createTemporaryObject(focusRingComponent, root)
            compare(owner.ring.item, null, "no ring before the control has focus")
            owner.forceActiveFocus(Qt.TabFocusReason)
            verify(owner.ring.item !== null)
            const shape = owner.ring.item
            verify(shape.visible)
            compare(shape.radius, 7)
            compare(shape.border.width, Units.focusRingWidth)
            compare(shape.width, 80 + 2 * (Units.focusRingGap + Units.focusRingWidth))
            owner.focus = false
            verify(!shape.visible)
            owner.forceActiveFocus(Qt.TabFocusReason)
            compare(owner.ring.item, shape, "the ring made once is kept")
            verify(shape.visible)
        }

        function test_tooltipGoesUnderADialog_data() {
            return [
                { tag: "overlay over the window", dialog: overlayComponent },
                { tag: "modal popup", dialog: coveringPopupComponent }
            ]
        }

        function test_tooltipGoesUnderADialog(data) {
            const view = createTemporaryObject(tooltipComponent, root)
            mouseMove(view, 10, 10)
            tryCompare(UnifiedTooltipPresenter, "isPresented", true)
            const dialog = createTemporaryObject(data.dialog, root)
            if (dialog.open)
                dialog.open()
            mouseMove(view, 12, 12)
            tryCompare(UnifiedTooltipPresenter, "isPresented", false)
            mouseMove(root, 700, 50)
            mouseMove(view, 14, 14)
            verify(!view.tooltip.isHovering)
            verify(!UnifiedTooltipPresenter.isPresented)
            dialog.destroy()
            mouseMove(root, 700, 50)
        }

        function test_scrollIndicatorFlashesOnScroll() {
            const scroll = createTemporaryObject(scrollComponent, root)
            const indicator = findChild(scroll, "scrollIndicator")
            scroll.showIndicator = false
            scroll.flickable.contentY = 400
            verify(scroll.showIndicator)
            tryCompare(scroll, "showIndicator", false)
            scroll.height = 150 // resizing does not flash it
            verify(!scroll.showIndicator)
            tryCompare(indicator, "opacity", 0)
        }

        function test_drawnIconSwapsShape() {
            const icon = createTemporaryObject(iconComponent, root)
            const closed = icon.pathData
            icon.isExpanded = true
            verify(icon.pathData !== closed)
            compare(icon.width, 20)
        }

        function test_cursorDotRingTrails() {
            const view = createTemporaryObject(cursorComponent, root)
            view.pointerMoved(Qt.point(10, 10))
            verify(view.isOverlayShown)
            view.pointerMoved(Qt.point(110, 10))
            compare(view.targetPointerLocation.x, 110)
            view.advanceRing()
            fuzzyCompare(view.ringLocation.x, 28, 0.001)
            view.pointerMoved(Qt.point(99, 120)) // 1 pt outside a disabled frame still counts as inside
            verify(!view.isOverlayShown)
        }

        function test_pressableAreaPressesOncePerKeyOrReaderPress() {
            const area = createTemporaryObject(pressableComponent, root)
            compare(area.Accessible.name, "SOUL.md")
            verify(area.Accessible.checkable)
            verify(!area.Accessible.checked)
            area.expanded = true
            verify(area.Accessible.checked, "open reads as on")
            area.forceActiveFocus(Qt.TabFocusReason)
            verify(area.visualFocus)
            keyClick(Qt.Key_Return)
            compare(area.clicks, 1)
            keyClick(Qt.Key_Space)
            compare(area.clicks, 2)
            area.Accessible.pressAction()
            compare(area.clicks, 3)
        }

        function test_passwordFieldKeepsItsNameWhenAReaderStarts() {
            const field = createTemporaryObject(secretComponent, root)
            // What Qt does to a password field when a screen reader starts.
            field.Accessible.passwordEdit = true
            compare(field.Accessible.name, "Enter App Key")
            compare(field.echoMode, TextInput.Password)
        }

        // The spinner is made the first time the button is busy, in the
        // symbol's place, and kept, still, once the button is done.
        function test_settingsButtonSpinnerWhileBusy() {
            const button = createTemporaryObject(settingsButtonComponent, root)
            const spinner = findChild(button, "busySpinner")
            verify(spinner)
            compare(spinner.item, null)
            verify(!spinner.visible)

            button.busy = true
            verify(spinner.item)
            verify(spinner.visible)
            verify(spinner.item.running)
            tryCompare(spinner, "width", Units.iconS)

            button.busy = false
            verify(spinner.item, "the spinner is kept")
            verify(!spinner.visible)
            verify(!spinner.item.running)
        }

        function test_shimmerStartsWhenShown() {
            const shimmer = createTemporaryObject(shimmerComponent, root)
            verify(shimmer.sweepCount >= 1)
            const count = shimmer.sweepCount
            shimmer.text = "Still thinking"
            compare(shimmer.sweepCount, count, "a new text does not restart the sweep")
        }
    }
}
