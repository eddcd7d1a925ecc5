import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// A wizard page's frame: its sections in one centred column that scrolls
// when the window is too small for it, and its actions in a footer that
// stays at the bottom whatever the content's height.
Item {
    id: root

    default property alias pageContent: column.data
    // The page's actions, centred in the footer; the footer hides when none shows.
    property alias footer: footerRow.data
    // A footer as wide as the content's cards, for actions set to its trailing edge.
    property bool footerSpansCards: false
    // The card that tells how a step ended; when the page scrolls, it is
    // brought fully into view (its top first, should it be taller than the view).
    property Item revealedItem: null

    function revealResult() {
        if (!revealedItem || !revealedItem.visible || !scroller.overflows)
            return
        const flick = scroller.flickable
        const top = revealedItem.mapToItem(column, 0, 0).y
        const bottom = top + revealedItem.height + WizardMetrics.sectionSpacing
        const wanted = Math.min(top, bottom - flick.height)
        flick.contentY = flick.originY + Math.max(0, Math.min(wanted, flick.contentHeight - flick.height))
    }

    onRevealedItemChanged: revealLater.restart()

    // Once the layout has settled on the new heights.
    Timer {
        id: revealLater
        interval: 0
        onTriggered: root.revealResult()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SmoothScrollView {
            id: scroller
            objectName: "wizardPageScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                id: column
                x: (scroller.width - width) / 2
                width: Math.min(scroller.width, WizardMetrics.contentMaxWidth)
                height: Math.max(scroller.height, implicitHeight)
                spacing: WizardMetrics.sectionSpacing
                onImplicitHeightChanged: revealLater.restart()
            }
        }
        Rectangle {
            objectName: "footerDivider"
            visible: scroller.overflows
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppAppearance.separatorColor
        }
        RowLayout {
            id: footerRow
            objectName: "buttonRow"
            Layout.alignment: Qt.AlignHCenter
            // A nested layout fills by default; an empty footer would take the page.
            Layout.fillHeight: false
            Layout.fillWidth: false
            Layout.preferredWidth: root.footerSpansCards
                                   ? Math.min(root.width, WizardMetrics.contentMaxWidth) - 2 * WizardMetrics.wideCardMargin
                                   : implicitWidth
            Layout.topMargin: Units.spacingL
            Layout.bottomMargin: WizardMetrics.bottomMargin
            Layout.preferredHeight: Units.controlHeightM
            spacing: Units.spacingL
        }
    }
}
