import QtQuick
import QtTest
import Zorvath.App

Item {
    id: root
    width: 300
    height: 500

    Component {
        id: popupComponent
        TrayPopup { appDelegate: null }
    }

    TestCase {
        name: "TrayPopup"
        when: windowShown

        // The popup's one child: the loader of its content.
        function content(popup) {
            return popup.contentItem.children[0].item
        }

        // Each opening makes the content anew; a close drops it, and the
        // content's own close button closes the popup.
        function test_eachOpeningMakesItsContentAnew() {
            const popup = createTemporaryObject(popupComponent, root)
            verify(!content(popup))

            popup.toggle()
            tryCompare(popup, "visible", true)
            const first = content(popup)
            verify(first)
            compare(popup.height, first.implicitHeight)

            popup.toggle()
            tryCompare(popup, "visible", false)
            tryVerify(() => !content(popup))

            popup.toggle()
            tryCompare(popup, "visible", true)
            const second = content(popup)
            verify(second && second !== first)
            second.close()
            tryCompare(popup, "visible", false)
        }

        function test_escClosesThePopup() {
            const popup = createTemporaryObject(popupComponent, root)
            popup.toggle()
            tryCompare(popup, "visible", true)
            tryCompare(popup, "active", true)
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "visible", false)
        }
    }
}
