import QtQuick
import Zorvath.Features.Dashboard

// Shows a page of the window by the page table: its view file with its page
// model as `page`. The page area and the settings window both show their
// pages through it; the chat and the settings shell are the page area's own.
// Each page's view is loaded from its file when its tab opens, so the window
// compiles no page it does not show.
Loader {
    id: root

    required property int tab
    required property DashboardPages pages

    // The page shown follows these facts, so its view and its model are of one page.
    DashboardPageFacts {
        id: facts
        tab: root.tab
        onPageChanged: root.show()
    }

    // The page on screen; its facts may tell of a tab more than once as the host is built.
    property int shownTab: -1

    function show() {
        if (root.shownTab === facts.tab)
            return
        root.shownTab = facts.tab
        if (facts.viewFile.length > 0) {
            root.setSource("qrc:/qt/qml/" + facts.viewFile, { page: root.pages.pageModel(facts.tab) })
            return
        }
        root.source = ""
        root.sourceComponent = placeholderPage
    }

    objectName: "dashboardPageHost"

    Component.onCompleted: show()

    // qmllint disable unqualified
    // The placeholder reads this host's tab.
    Component {
        id: placeholderPage
        TabPlaceholderPage {
            tab: root.tab
        }
    }
    // qmllint enable unqualified
}
