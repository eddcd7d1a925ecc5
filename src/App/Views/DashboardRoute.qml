import QtQuick
import Zorvath.App
import Zorvath.Features.Dashboard
import Zorvath.Features.Help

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

    // Qt 6.4's Loader cannot load bound components, so this one reads the route's id.
    Loader {
        active: route.services.helpAssistant.isWindowShown
        // qmllint disable unqualified
        sourceComponent: HelpAssistantWindow {
            controller: route.services.helpAssistant
        }
        // qmllint enable unqualified
    }
}
