import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem

// A wizard page's frame: its sections in one centred column that fills the
// page and scrolls when the window is too small for it.
Item {
    id: root

    default property alias pageContent: column.data

    SmoothScrollView {
        id: scroller
        objectName: "wizardPageScroller"
        anchors.fill: parent

        ColumnLayout {
            id: column
            x: (scroller.width - width) / 2
            width: Math.min(scroller.width, WizardMetrics.contentMaxWidth)
            height: Math.max(scroller.height, implicitHeight)
            spacing: WizardMetrics.sectionSpacing
        }
    }
}
