import QtQuick
import QtTest
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard

Item {
    id: root
    width: 300
    height: 60

    UnifiedTooltipLayer {}

    Component {
        id: rowComponent
        ChatSessionRow {
            width: 300
            title: "Release checklist"
            messageCount: 2
            isPinned: false
            ageText: "3h"
            isActive: false
            isExecuting: false
            isUnread: false
            isHovering: false
            isDeleteConfirming: false
            helpText: "2 · 3h"
        }
    }

    SignalSpy {
        id: pins
        signalName: "pinToggled"
    }

    TestCase {
        name: "ChatSessionRow"
        when: windowShown

        property ChatSessionRow row: null

        function init() {
            row = createTemporaryObject(rowComponent, root)
            pins.target = row
            pins.clear()
        }

        // A row nobody pointed at has no buttons; pointing makes them, and
        // they are kept (hidden) when the pointer leaves.
        function test_buttonsAreMadeWhenFirstShown() {
            verify(findChild(row, "pinButton") === null)
            row.isHovering = true
            const pin = findChild(row, "pinButton")
            verify(pin !== null)
            // The buttons' row, which fades them.
            const buttons = pin.parent
            tryCompare(buttons, "opacity", 1)
            mouseClick(pin)
            compare(pins.count, 1)
            row.isHovering = false
            compare(findChild(row, "pinButton"), pin)
            tryCompare(buttons, "opacity", 0)
            verify(!buttons.enabled)
        }

        // The armed delete shows the buttons without the pointer.
        function test_armedDeleteShowsTheButtons() {
            row.isDeleteConfirming = true
            const remove = findChild(row, "deleteButton")
            verify(remove !== null)
            compare(remove.symbol, "trash.fill")
            row.isDeleteConfirming = false
        }

        // A row made with its delete armed keeps its buttons, and fades
        // them, when the question closes.
        function test_buttonsMadeArmedAreKept() {
            const armed = createTemporaryObject(rowComponent, root, {isDeleteConfirming: true})
            const remove = findChild(armed, "deleteButton")
            verify(remove !== null)
            armed.isDeleteConfirming = false
            compare(findChild(armed, "deleteButton"), remove)
            tryCompare(remove.parent, "opacity", 0)
        }

        // The help is made with the buttons the first time the row is
        // pointed at, and lies under them: on the row it shows the row's
        // help, on a button the button's own.
        function test_helpIsMadeOnHoverAndLiesUnderTheButtons() {
            verify(findChild(row, "sessionHelp") === null)
            mouseMove(row, 40, row.height / 2)
            row.isHovering = true
            const help = findChild(row, "sessionHelp")
            verify(help !== null)
            compare(help.title, "2 · 3h")
            tryCompare(UnifiedTooltipPresenter, "activeId", help.anchorId)
            tryCompare(UnifiedTooltipPresenter, "isPresented", true)

            const pin = findChild(row, "pinButton")
            tryCompare(pin.parent, "opacity", 1)
            mouseMove(pin)
            tryVerify(() => UnifiedTooltipPresenter.activeId !== help.anchorId)
            tryCompare(UnifiedTooltipPresenter, "isPresented", true)
            mouseMove(root, 5, root.height - 2)
            tryCompare(UnifiedTooltipPresenter, "isPresented", false)
        }
    }
}
