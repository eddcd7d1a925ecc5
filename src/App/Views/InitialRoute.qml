import QtQuick
import Zorvath.App

// The initial screen as a route: its actions move the router on.
InitialView {
    required property AppServices services
    required property MainContentRouter router

    viewModel: services.initialViewModel
    onStartInstallation: router.startInstallation()
    onOpenDashboard: router.openDashboard()
}
