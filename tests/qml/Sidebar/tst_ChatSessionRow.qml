import QtQuick
import QtTest
import Zorvath.Features.Dashboard

Item {
    id: root
    width: 300
    height: 60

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
            // The buttons' row, in the loader that fades them.
            const buttons = pin.parent.parent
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
            tryCompare(remove.parent.parent, "opacity", 0)
        }
    }
}
