import QtQuick
import QtQuick.Layouts
import QtTest
import Zorvath.DesignSystem
import Zorvath.Features.Installation

// A wizard page taller than the smallest window: its actions stay in the
// footer on screen, the content scrolls above them to its last row, and a
// failure's raw detail stays folded until asked for.
Item {
    id: root
    // What the window at its minimum size (960 × 680) leaves below the step indicator.
    width: 960
    height: 560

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
        InstallerFailureCard {
            id: failure
            objectName: "resultCard"
            Layout.fillWidth: true
            Layout.leftMargin: WizardMetrics.pageMargin
            Layout.rightMargin: WizardMetrics.pageMargin
            summary: "The package could not be installed."
            detail: "Failed to install Orvane: EACCES: permission denied, mkdir '~/.npm-global/lib'"
            solutionKeys: ["install.orvane.solution.node", "install.orvane.solution.npm", "install.shared.solution.retry"]
        }
        Item { Layout.fillHeight: true }

        footer: [
            Rectangle {
                objectName: "retry"
                implicitWidth: 140
                implicitHeight: Units.controlHeightM
            }
        ]
    }

    // A step whose actions are all hidden (a check under way).
    WizardPage {
        id: quietPage
        width: root.width
        height: root.height
        visible: false

        WizardPageHeader {
            Layout.fillWidth: true
            title: "System check"
            subtitle: "Checking"
        }
        Item { Layout.fillHeight: true }

        footer: [
            Rectangle {
                visible: false
                implicitWidth: 140
                implicitHeight: Units.controlHeightM
            }
        ]
    }

    // The configuration step: Continue at the trailing edge of the cards.
    WizardPage {
        id: trailingPage
        width: root.width
        height: root.height
        visible: false
        footerSpansCards: true

        Item { Layout.fillHeight: true }

        footer: [
            Item { Layout.fillWidth: true },
            Rectangle {
                objectName: "continue"
                implicitWidth: 160
                implicitHeight: Units.controlHeightM
            }
        ]
    }

    TestCase {
        name: "WizardPage"
        when: windowShown

        function topOf(item) {
            return item.mapToItem(page, 0, 0).y
        }
        function bottomOf(item) {
            return item.mapToItem(page, 0, item.height).y
        }

        function test_theFooterStaysOnScreenAndTheContentScrollsAboveIt() {
            const card = findChild(page, "resultCard")
            const retry = findChild(page, "retry")
            const scroller = findChild(page, "wizardPageScroller")
            tryVerify(() => card.height > 0 && retry.height > 0)
            tryVerify(() => card.height >= card.implicitHeight - 0.5, 5000, "the failure card is squeezed below its content")
            verify(scroller.overflows, "the fixture is meant to be taller than the page")
            verify(bottomOf(retry) <= page.height + 0.5, "the action is below the window's bottom")
            verify(bottomOf(scroller) <= topOf(retry) + 0.5, "the scrolled content runs under the action")
            verify(findChild(page, "footerDivider").visible, "no line parts the scrolled content from the footer")
            const flick = scroller.flickable
            flick.contentY = Math.max(0, flick.contentHeight - flick.height)
            tryVerify(() => bottomOf(card) <= bottomOf(scroller) + 0.5, 5000, "the card's end cannot be scrolled into view")
            verify(bottomOf(retry) <= page.height + 0.5, "scrolling moved the action")
        }

        function test_aFooterWithNothingToShowLeavesThePageToItsContent() {
            const scroller = findChild(quietPage, "wizardPageScroller")
            tryVerify(() => scroller.height > quietPage.height - 2 * WizardMetrics.bottomMargin - Units.controlHeightM - Units.spacingL,
                      5000, "the empty footer took the page's height")
        }

        function test_aTrailingActionEndsWhereTheCardsEnd() {
            const action = findChild(trailingPage, "continue")
            const cardsRight = (trailingPage.width + Math.min(trailingPage.width, WizardMetrics.contentMaxWidth)) / 2
                               - WizardMetrics.wideCardMargin
            tryVerify(() => Math.abs(action.mapToItem(trailingPage, action.width, 0).x - cardsRight) < 1, 5000,
                      "the action does not end at the cards' edge")
        }

        function test_theRawDetailIsFoldedBehindDetails() {
            const detail = findChild(failure, "errorDetail")
            const toggle = findChild(failure, "detailsToggle")
            compare(findChild(failure, "errorText").text, failure.summary)
            verify(toggle.visible)
            verify(!detail.visible, "the tool output shows before Details is pressed")
            toggle.clicked()
            tryVerify(() => detail.visible)
            compare(detail.text, failure.detail)
            toggle.clicked()
            tryVerify(() => !detail.visible)
        }
    }
}
