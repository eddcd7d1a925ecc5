import QtQuick
import Zorvath.App
import Zorvath.Core.Auth
import Zorvath.Features.Dashboard
import Zorvath.Features.Installation

// The window's root view: the sign-in gate until the user is signed in, then
// the routed screen.
Item {
    id: root

    property var app: null
    readonly property var services: app ? app.services : null

    MainContentRouter {
        id: router
        services: root.services
        authManager: root.app ? root.app.authManager : null
    }

    Component.onCompleted: router.start()

    AuthGateView {
        anchors.fill: parent
        visible: !router.isSignedIn
        authState: root.app && root.app.authManager ? root.app.authManager.state : undefined
        onLogin: router.login()
        onRetry: router.retryLogin()
        onReopenLogin: router.reopenLogin()
    }

    Loader {
        objectName: "routeLoader"
        anchors.fill: parent
        active: router.isSignedIn
        sourceComponent: {
            switch (router.viewMode) {
            case MainContentRouter.Initial: return initialRoute
            case MainContentRouter.Installation: return installationRoute
            case MainContentRouter.Dashboard: return dashboardRoute
            default: return checkingRoute
            }
        }
    }

    Component { id: checkingRoute; StartupCheckingView {} }

    Component {
        id: initialRoute
        InitialView {
            services: root.services
            onStartInstallation: router.startInstallation()
            onOpenDashboard: router.openDashboard()
        }
    }

    Component {
        id: installationRoute
        InstallationWizardView {
            viewModel: root.services.installationViewModel
            onFinish: router.finishInstallation()
            Component.onCompleted: root.services.installationState.goToStep(InstallationStep.Welcome)
        }
    }

    Component {
        id: dashboardRoute
        DashboardView {
            viewModel: root.services.dashboardViewModel
            Component.onCompleted: {
                viewModel.settings.loadFromFile()
                viewModel.syncEditedFieldsFromSettings()
            }
        }
    }
}
