import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Zorvath.DesignSystem

// The one modal sheet and the one page header.
Item {
    id: root
    width: 800
    height: 600

    Button {
        id: opener
        objectName: "opener"
        text: "Open"
    }

    Component {
        id: sheetComponent
        ModalSheet {
            id: sheet
            property int cancels: 0
            property int confirms: 0
            title: "Add Thing"
            subtitle: "Something to add"
            cancelText: "Cancel"
            confirmText: "Add"
            onCancelled: { cancels += 1; isPresented = false }
            onConfirmed: confirms += 1
            TextField { objectName: "firstField"; width: 200 }
            TextField { objectName: "secondField"; width: 200 }
        }
    }
    Component {
        id: headerComponent
        PageHeader {
            width: 500
            title: "Channels"
            detail: "3 configured"
            Button { objectName: "headerAction"; text: "Refresh" }
        }
    }

    TestCase {
        name: "ModalSheet"
        when: windowShown

        function centreOf(item) {
            return item.mapToItem(root, item.width / 2, item.height / 2)
        }
        function inside(sheet, item) {
            return sheet.holds(item)
        }
        function openSheet(properties) {
            opener.forceActiveFocus()
            const sheet = createTemporaryObject(sheetComponent, root, properties)
            sheet.isPresented = true
            tryCompare(sheet, "opened", true)
            return sheet
        }

        function test_actionsAreLabelledInOneOrder_data() {
            return [
                { tag: "both in the footer", cancelInHeader: false },
                { tag: "cancel in the header", cancelInHeader: true },
            ]
        }
        function test_actionsAreLabelledInOneOrder(data) {
            const sheet = openSheet({ cancelInHeader: data.cancelInHeader })
            const title = findChild(sheet.contentItem, "sheetTitle")
            compare(title.text, "Add Thing")
            compare(title.Accessible.role, Accessible.Heading)
            const cancel = sheet.cancelButton
            const confirm = sheet.confirmButton
            verify(cancel.visible && confirm.visible)
            compare(cancel.Accessible.name, "Cancel")
            compare(confirm.Accessible.name, "Add")
            const cancelAt = centreOf(cancel)
            const confirmAt = centreOf(confirm)
            const titleAt = centreOf(title)
            if (data.cancelInHeader) {
                verify(Math.abs(cancelAt.y - titleAt.y) < cancel.height, "Cancel on the title's line")
                verify(cancelAt.y < confirmAt.y, "the confirm below it, in the footer")
            } else {
                compare(Math.round(cancelAt.y), Math.round(confirmAt.y))
                verify(cancelAt.x < confirmAt.x, "Cancel before the confirm")
            }
            verify(confirmAt.x > sheet.width / 2, "the confirm at the trailing end")
            mouseClick(confirm)
            compare(sheet.confirms, 1)
            sheet.confirmEnabled = false
            mouseClick(confirm)
            compare(sheet.confirms, 1, "a disabled confirm does nothing")
            mouseClick(cancel)
            compare(sheet.cancels, 1)
            tryCompare(sheet, "visible", false)
        }

        function test_escapeCancelsAndFocusComesBack() {
            const sheet = openSheet({})
            verify(inside(sheet, sheet.focusedItem), "the sheet takes the keyboard")
            const first = findChild(sheet.contentItem, "firstField")
            first.forceActiveFocus()
            for (let step = 0; step < 6; ++step) {
                keyClick(Qt.Key_Tab)
                tryVerify(() => inside(sheet, sheet.focusedItem), 1000, "Tab stays inside, step " + step)
            }
            keyClick(Qt.Key_Escape)
            compare(sheet.cancels, 1)
            tryCompare(sheet, "visible", false)
            tryVerify(() => opener.activeFocus, 1000, "focus goes back to what had it")
        }

        function test_tapBesideClosesOnlyWhenAllowed() {
            const sheet = openSheet({})
            mouseClick(root, 5, 5)
            verify(sheet.opened)
            compare(sheet.cancels, 0)
            sheet.closesOnTapOutside = true
            mouseClick(root, 5, 5)
            compare(sheet.cancels, 1)
            tryCompare(sheet, "visible", false)
        }

        function test_headerShowsTitleDetailAndActions() {
            const header = createTemporaryObject(headerComponent, root)
            const title = findChild(header, "pageTitle")
            compare(title.text, "Channels")
            compare(title.Accessible.role, Accessible.Heading)
            const detail = findChild(header, "pageTitleDetail")
            verify(detail.visible)
            verify(detail.x > title.x + title.width - 1, "the count after the title")
            const action = findChild(header, "headerAction")
            const actionAt = action.mapToItem(header, 0, 0)
            compare(Math.round(actionAt.x + action.width), header.width)
            verify(!findChild(header, "pageSubtitle").visible)
            const oneLine = header.height
            header.subtitle = "A subtitle long enough to wrap onto a second line at this narrow width, and more."
            header.width = 300
            tryVerify(() => header.height > oneLine, 1000, "the header grows with its wrapped subtitle")
            header.detail = ""
            verify(!detail.visible)
        }
    }
}
