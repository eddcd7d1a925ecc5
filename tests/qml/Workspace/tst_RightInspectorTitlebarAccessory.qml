import QtQuick
import QtTest
import Zorvath.DesignSystem
import Zorvath.Features.Workspace

// The title bar's terminal and inspector buttons: tooltips that name what a
// click does in each state, the inspector button closing an open inspector,
// and its symbol staying in the secondary colour.
Item {
    id: root
    width: 200
    height: 60

    Component {
        id: accessoryComponent
        RightInspectorTitlebarAccessory {
            isTerminalOpen: false
            isExpanded: false
        }
    }

    SignalSpy { id: terminalToggles; signalName: "toggleTerminal" }
    SignalSpy { id: toggles; signalName: "toggle" }
    SignalSpy { id: closes; signalName: "close" }

    TestCase {
        name: "RightInspectorTitlebarAccessory"
        when: windowShown

        property RightInspectorTitlebarAccessory accessory: null

        function init() {
            accessory = createTemporaryObject(accessoryComponent, root)
            for (const spy of [terminalToggles, toggles, closes]) {
                spy.clear()
                spy.target = accessory
            }
        }

        function button(name: string): Item {
            return findChild(accessory, name)
        }

        function test_tooltipsNameTheActionOfTheState_data() {
            return [
                { tag: "closed", terminalOpen: false, expanded: false, terminal: "Show terminal", inspector: "Show outputs" },
                { tag: "terminal open", terminalOpen: true, expanded: false, terminal: "Hide terminal", inspector: "Show outputs" },
                { tag: "inspector open", terminalOpen: false, expanded: true, terminal: "Show terminal", inspector: "Hide outputs" },
                { tag: "both open", terminalOpen: true, expanded: true, terminal: "Hide terminal", inspector: "Hide outputs" },
            ]
        }

        function test_tooltipsNameTheActionOfTheState(data) {
            accessory.isTerminalOpen = data.terminalOpen
            accessory.isExpanded = data.expanded
            compare(button("terminalToggle").tooltip, data.terminal)
            compare(button("terminalToggle").Accessible.name, data.terminal)
            compare(button("inspectorToggle").tooltip, data.inspector)
        }

        function test_inspectorButtonClosesWhenOpenAndTogglesWhenClosed_data() {
            return [
                { tag: "closed", expanded: false, toggles: 1, closes: 0 },
                { tag: "open", expanded: true, toggles: 0, closes: 1 },
            ]
        }

        function test_inspectorButtonClosesWhenOpenAndTogglesWhenClosed(data) {
            accessory.isExpanded = data.expanded
            mouseClick(button("inspectorToggle"))
            compare(toggles.count, data.toggles)
            compare(closes.count, data.closes)
            compare(terminalToggles.count, 0)
        }

        function test_terminalButtonTogglesTheTerminal() {
            accessory.isTerminalOpen = true
            mouseClick(button("terminalToggle"))
            compare(terminalToggles.count, 1)
            compare(toggles.count + closes.count, 0)
        }

        // A button the keyboard reached shows its ring and presses with each
        // key a button takes.
        function test_keyboardPressesAFocusedButton_data() {
            return [
                { tag: "return", key: Qt.Key_Return },
                { tag: "enter", key: Qt.Key_Enter },
                { tag: "space", key: Qt.Key_Space },
            ]
        }

        function test_keyboardPressesAFocusedButton(data) {
            const terminal = button("terminalToggle")
            terminal.forceActiveFocus(Qt.TabFocusReason)
            verify(terminal.visualFocus)
            keyClick(data.key)
            compare(terminalToggles.count, 1)
            compare(toggles.count + closes.count, 0)
        }

        // Only the terminal button takes the accent while its panel is open.
        function test_symbolColours_data() {
            return [
                { tag: "closed", open: false },
                { tag: "open", open: true },
            ]
        }

        function test_symbolColours(data) {
            accessory.isTerminalOpen = data.open
            accessory.isExpanded = data.open
            compare(button("inspectorToggle").contentItem.color, AppAppearance.secondaryLabelColor)
            compare(button("terminalToggle").contentItem.color,
                    data.open ? AppAppearance.accentColor : AppAppearance.secondaryLabelColor)
        }
    }
}
