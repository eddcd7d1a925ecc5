import QtQuick
import Zorvath.App
import Zorvath.DesignSystem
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
    sidebarState: services.sidebarState
    sidebarActions: services.sidebarActions
    sidebarViewState: services.sidebarViewState
    createAgentSheet: services.createAgentSheet
    windowState: services.windowState
    marketplace: services.marketplace
    agentSettings: services.agentSettings
    onHelpRequested: route.services.helpAssistant.showWindow()

    // The help window's first properties: its controller, and the place it
    // last had, if any, set before it shows.
    function helpWindowProperties(kept: rect): var {
        const properties = { controller: route.services.helpAssistant }
        if (kept.width > 0 && kept.height > 0) {
            properties.x = kept.x
            properties.y = kept.y
            properties.width = kept.width
            properties.height = kept.height
        }
        return properties
    }

    // The help window is loaded from its file while it is shown, so the
    // dashboard's first frame compiles none of it.
    // Closing the help window gives the keyboard back to this window, where
    // the focus still is on what had it.
    Connections {
        target: route.services.helpAssistant
        function onIsWindowShownChanged() {
            if (!route.services.helpAssistant.isWindowShown)
                route.Window.window?.requestActivate()
        }
    }
    FileLoader {
        file: "qrc:/qt/qml/Zorvath/Features/Help/Views/HelpAssistantWindow.qml"
        isWanted: route.services.helpAssistant.isWindowShown
        initialProperties: route.helpWindowProperties(route.services.helpAssistant.windowGeometry)
    }
}
