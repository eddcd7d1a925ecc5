import QtQuick
import QtQuick.Layouts
import QtTest
import Zorvath.DesignSystem
import Zorvath.Features.Installation

// A wizard page taller than its window scrolls down to its last row, and
// nothing on it overlaps: the result card ends above the buttons.
Item {
    id: root
    // What an 800-pixel-high window leaves below the step indicator.
    width: 1200
    height: 660

    WizardPage {
        id: page
        anchors.fill: parent

        Item { Layout.fillHeight: true }
        WizardPageHeader {
            Layout.fillWidth: true
            title: "Orvane"
            subtitle: "Installed"
        }
        InstallerLogCard {
            objectName: "logCard"
            Layout.fillWidth: true
            Layout.leftMargin: WizardMetrics.pageMargin
            Layout.rightMargin: WizardMetrics.pageMargin
            log: "added 1 package\nlinked orvane\n"
            busy: false
        }
        InstallerSuccessCard {
            objectName: "resultCard"
            Layout.fillWidth: true
            Layout.leftMargin: WizardMetrics.wideCardMargin - Units.spacingL
            Layout.rightMargin: WizardMetrics.wideCardMargin - Units.spacingL
            title: "Installed"
            hasDetails: true
            version: "2026.12.1"
            location: "/home/someone/.npm-global/lib/node_modules/orvane/orvane.mjs"
            readyText: "Ready for the gateway settings"
            note: "The gateway settings come next. They can be changed later in the settings, so the defaults are a fine start for most machines and most people."
        }
        Item { Layout.fillHeight: true }
        Rectangle {
            objectName: "buttonRow"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: WizardMetrics.bottomMargin
            implicitWidth: 200
            implicitHeight: Units.controlHeightM
        }
    }

    TestCase {
        name: "WizardPage"
        when: windowShown

        function bottomOf(item) {
            return item.mapToItem(page, 0, item.height).y
        }

        function test_aTallPageScrollsToItsButtonsWithoutOverlap() {
            const card = findChild(page, "resultCard")
            const buttons = findChild(page, "buttonRow")
            const flick = findChild(page, "wizardPageScroller").flickable
            // Once laid out: the card at its full height, above the buttons.
            tryVerify(() => card.height > 0 && buttons.height > 0)
            tryVerify(() => card.height >= card.implicitHeight - 0.5, 5000, "the result card is squeezed below its content")
            tryVerify(() => bottomOf(card) <= buttons.mapToItem(page, 0, 0).y + 0.5, 5000,
                      "the result card runs under the buttons")
            flick.contentY = Math.max(0, flick.contentHeight - flick.height)
            verify(bottomOf(buttons) <= page.height + 0.5, "the buttons cannot be scrolled into view")
        }
    }
}
