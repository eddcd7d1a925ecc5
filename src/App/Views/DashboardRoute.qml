import QtQuick
import Zorvath.App
import Zorvath.Features.Dashboard

// The dashboard route. MainContentView loads it by its file only when the
// route is shown, so the sign-in gate and the start-up check never wait for
// the dashboard's views to compile. The help window opens from here.
DashboardView {
    id: route

    required property AppServices services

    viewModel: services.dashboardViewModel
    pages: services.dashboardPages
    markdownWebContext: services.markdownWebContext
    workspaceInspector: services.workspaceInspector
    onHelpRequested: route.services.helpAssistant.showWindow()

    // The help window is loaded from its file while it is shown, so the
    // dashboard's first frame compiles none of it.
    Loader {
        id: helpWindow

        readonly property bool isWanted: route.services.helpAssistant.isWindowShown

        function follow() {
            if (!helpWindow.isWanted) {
                helpWindow.source = ""
                return
            }
            helpWindow.setSource("qrc:/qt/qml/Zorvath/Features/Help/Views/HelpAssistantWindow.qml",
                                 { controller: route.services.helpAssistant })
        }

        onIsWantedChanged: follow()
        Component.onCompleted: follow()
    }
}
