import QtQuick
import Zorvath.App
import Zorvath.Core.Auth
import Zorvath.Core.Update
import Zorvath.DesignSystem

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

    // The sign-in gate is made from its file only while signed out, so a
    // signed-in start compiles and builds none of it.
    FileLoader {
        id: authGate
        objectName: "authGateLoader"
        anchors.fill: parent
        file: Qt.resolvedUrl("AuthGateView.qml")
        isWanted: !router.isSignedIn
        // AuthState is both a value type and, for its cases, a namespace of the
        // same C++ name; the linter of Qt 6.4 resolves only one of the two.
        // qmllint disable type unqualified
        initialProperties: ({
            kind: Qt.binding(() => root.authManager ? root.authManager.state.kind : AuthState.Checking),
            message: Qt.binding(() => root.authManager ? root.authManager.state.message : ""),
            unopenedLoginUrl: Qt.binding(() => root.authManager ? root.authManager.unopenedLoginUrl : "")
        })
        // qmllint enable type unqualified
    }
    Connections {
        target: authGate.item
        ignoreUnknownSignals: true
        function onLogin() { router.login() }
        function onRetry() { router.retryLogin() }
        function onReopenLogin() { router.reopenLogin() }
    }

    // Each route's view is loaded from its file when it is shown, so a screen
    // compiles only its own views.
    Loader {
        id: routeLoader
        objectName: "routeLoader"
        anchors.fill: parent

        // Nothing until the router has started: a check that ended before
        // the window goes straight to its route, never making the check's view.
        readonly property string routeFile: {
            if (!router.isSignedIn || !router.isStarted)
                return ""
            switch (router.viewMode) {
            case MainContentRouter.Initial: return "InitialRoute.qml"
            case MainContentRouter.Installation: return "InstallationRoute.qml"
            case MainContentRouter.Dashboard: return "DashboardRoute.qml"
            default: return "StartupCheckingView.qml"
            }
        }

        // Each route is built once, however often its file is announced.
        property string shownFile: ""

        function show() {
            if (routeFile === shownFile)
                return
            shownFile = routeFile
            if (routeFile.length === 0) {
                source = ""
                return
            }
            let properties = {}
            if (router.viewMode === MainContentRouter.Dashboard)
                properties = { services: root.services, authManager: root.authManager, appUpdater: root.appUpdater }
            else if (router.viewMode !== MainContentRouter.Checking)
                properties = { services: root.services, router: router }
            setSource(Qt.resolvedUrl(routeFile), properties)
        }

        onRouteFileChanged: show()
        // The route starts once the window is made: a route known by then
        // is still set before the first frame, which then shows it rather
        // than the check, and the route is not built inside the window's
        // own creation, which makes the first frame later.
        Component.onCompleted: router.startAfterCreation()
    }
}
