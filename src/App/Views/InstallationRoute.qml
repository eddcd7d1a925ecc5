import QtQuick
import Zorvath.App
import Zorvath.Features.Installation

// The installation wizard as a route: finishing it opens the dashboard.
InstallationWizardView {
    required property AppServices services
    required property MainContentRouter router

    viewModel: services.installationViewModel
    onFinish: router.finishInstallation()
}
