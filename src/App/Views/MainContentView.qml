import QtQuick
import Zorvath.App
import Zorvath.Core.Auth
import Zorvath.Core.Update
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Features.Installation

// The window's root view: the sign-in gate until the user is signed in, then
// the routed screen.
Item {
    id: root

    required property AppServices services
    required property AuthManager authManager
    // Handed to the screens that keep drafts, scroll positions or selections.
    required property ViewStateStore viewState
    // The sidebar's update control follows it; none leaves the control out.
    property AppUpdater appUpdater: null

    MainContentRouter {
        id: router
        services: root.services
        authManager: root.authManager
    }

    Component.onCompleted: router.start()

    AuthGateView {
        anchors.fill: parent
        visible: !router.isSignedIn
        // AuthState is both a value type and, for its cases, a namespace of the
        // same C++ name; the linter of Qt 6.4 resolves only one of the two.
        // qmllint disable type unqualified
        kind: root.authManager ? root.authManager.state.kind : AuthState.Checking
        message: root.authManager ? root.authManager.state.message : ""
        unopenedLoginUrl: root.authManager ? root.authManager.unopenedLoginUrl : ""
        // qmllint enable type unqualified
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

    // Loaded components read this view's ids. The linter of Qt 6.4 flags that
    // unless the components are bound to their context, and its Loader cannot
    // load bound components.
    // qmllint disable unqualified
    Component { id: checkingRoute; StartupCheckingView {} }

    Component {
        id: initialRoute
        InitialView {
            viewModel: root.services.initialViewModel
            onStartInstallation: router.startInstallation()
            onOpenDashboard: router.openDashboard()
        }
    }

    Component {
        id: installationRoute
        InstallationWizardView {
            viewModel: root.services.installationViewModel
            onFinish: router.finishInstallation()
        }
    }

    Component {
        id: dashboardRoute
        DashboardView {
            viewModel: root.services.dashboardViewModel
            pages: root.services.dashboardPages
            authManager: root.authManager
            appUpdater: root.appUpdater
            markdownWebContext: root.services.markdownWebContext
        }
    }
    // qmllint enable unqualified
}
