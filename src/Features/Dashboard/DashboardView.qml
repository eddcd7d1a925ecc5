import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Auth
import Zorvath.Core.Update
import Zorvath.DesignSystem
import Zorvath.Features.Agents
import Zorvath.Features.Dashboard
import Zorvath.Features.Markdown
import Zorvath.Features.Workspace

// The main window's root view: the sidebar, and beside it the title bar over
// the page area with the workspace inspector on its right; above them the
// success toast, the error alert and the one-time question about recommended
// extras.
Rectangle {
    id: root

    required property DashboardViewModel viewModel
    required property DashboardPages pages
    // The workspace area's width logic, the inspector pane and its file views.
    required property WorkspaceInspector workspaceInspector
    // The sidebar's state and actions, which the window's composition keeps.
    required property DashboardSidebarState sidebarState
    required property DashboardSidebarActions sidebarActions
    required property SidebarViewState sidebarViewState
    required property SubAgentsPageModel createAgentSheet
    // Inspector, terminal, title chip, collaboration panel and settings presentation.
    required property DashboardWindowState windowState
    // The agent catalogue, whose entry opens in an overlay over the window.
    required property MarketplaceViewModel marketplace
    required property AgentSettingsEditor agentSettings
    // Shared by the chat answers' web views.
    property MarkdownWebContext markdownWebContext: null
    // Handed to the settings' profile page.
    property AuthManager authManager: null
    // Handed to the sidebar's update control.
    property AppUpdater appUpdater: null

    readonly property InspectorColumnState inspector: root.windowState.inspector
    readonly property RecommendedExtrasPrompt recommendedExtras: root.windowState.recommendedExtras

    // The help window belongs to the app; the title bar's button and F1 ask for it.
    signal helpRequested()

    color: AppAppearance.windowBackgroundColor

    Component.onCompleted: root.viewModel.windowAppeared(root)

    Shortcut {
        sequence: "F1"
        context: Qt.WindowShortcut
        onActivated: root.helpRequested()
    }

    // The app workspace stays built under the settings, so the chat keeps its
    // draft; the settings shell is made anew on every entry.
    RowLayout {
        id: appWorkspace
        objectName: "appWorkspace"
        anchors.fill: parent
        spacing: 0
        opacity: root.windowState.isSettingsPresented ? 0 : 1
        visible: opacity > 0
        enabled: !root.windowState.isSettingsPresented
        // Back from the settings, at once and again once drawn: the
        // settings may close before their fade-in had hidden the workspace.
        property bool isBackFromSettings: false
        onEnabledChanged: {
            if (enabled && root.windowState.isSettingsPresented === false) {
                appWorkspace.isBackFromSettings = true
                detailContent.refocusUnlessInside(appWorkspace)
            }
        }
        onVisibleChanged: {
            if (visible && appWorkspace.isBackFromSettings) {
                appWorkspace.isBackFromSettings = false
                detailContent.refocusUnlessInside(appWorkspace)
            }
        }

        Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }

        SidebarView {
            objectName: "sidebar"
            Layout.fillHeight: true
            Layout.preferredWidth: 260
            createAgentPage: root.createAgentSheet
            sidebarState: root.sidebarState
            actions: root.sidebarActions
            viewState: root.sidebarViewState
            appUpdater: root.appUpdater
            onPageFocusRequested: detailContent.focusPageWhenShown()
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: AppAppearance.separatorColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            DashboardTitleBar {
                objectName: "titleBar"
                Layout.fillWidth: true
                windowState: root.windowState
                onHelpRequested: root.helpRequested()
            }

            RightInspectorSplitView {
                objectName: "workspaceSplit"
                Layout.fillWidth: true
                Layout.fillHeight: true
                controller: root.workspaceInspector.split
                isSidebarExpanded: root.inspector.isExpanded
                sidebarWidth: root.inspector.columnWidth
                minSidebarWidth: 240
                maxSidebarWidth: 900
                expandRequestId: root.inspector.expandRequestId
                collapseRequestId: root.inspector.collapseRequestId
                onSidebarExpandFinished: root.inspector.expandFinished()
                onSidebarCollapseFinished: root.inspector.collapseFinished()

                content: DetailContentView {
                    id: detailContent
                    objectName: "detailContent"
                    anchors.fill: parent
                    dashboard: root.viewModel
                    pages: root.pages
                    windowState: root.windowState
                    agentSettings: root.agentSettings
                    markdownWebContext: root.markdownWebContext
                    authManager: root.authManager
                }
                // The pane is loaded from its file when the inspector first
                // opens, then kept, so a start with the column collapsed
                // compiles and builds none of it.
                sidebar: FileLoader {
                    anchors.fill: parent
                    file: "qrc:/qt/qml/Zorvath/Features/Workspace/WorkspaceInspectorPane.qml"
                    isWanted: root.inspector.isExpanded
                    keepsItem: true
                    initialProperties: ({
                        pane: root.workspaceInspector.pane,
                        filePanels: root.workspaceInspector.filePanels,
                        fileEditor: root.workspaceInspector.fileEditor
                    })
                }
            }
        }
    }

    // The settings shell is loaded from its file each time the settings open.
    FileLoader {
        objectName: "settingsPresentation"
        anchors.fill: parent
        file: Qt.resolvedUrl("Settings/SettingsPresentationView.qml")
        isWanted: root.windowState.isSettingsPresented
        initialProperties: ({
            windowState: root.windowState,
            agentSettings: root.agentSettings,
            pages: root.pages,
            authManager: root.authManager
        })
    }

    // The toast is loaded from its file at the first success, then kept, so
    // a start compiles and builds none of it; it slides in from its hidden
    // place as it did before.
    FileLoader {
        objectName: "successToast"
        anchors.horizontalCenter: parent.horizontalCenter
        file: "qrc:/qt/qml/Zorvath/DesignSystem/Components/SuccessToast.qml"
        isWanted: root.viewModel.showSuccess
        keepsItem: true
        initialProperties: ({
            maximumWidth: Qt.binding(() => root.width - 2 * Units.spacingXXL),
            message: Qt.binding(() => root.viewModel.successMessage)
        })
        y: root.viewModel.showSuccess ? Units.spacingL : -height - Units.spacingL
        opacity: root.viewModel.showSuccess ? 1 : 0
        visible: opacity > 0

        Behavior on y { NumberAnimation { duration: Units.durationNormal; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: Units.durationNormal; easing.type: Easing.InOutQuad } }
    }

    // Made from its file when the question first comes, then kept.
    FileLoader {
        anchors.fill: parent
        file: Qt.resolvedUrl("RecommendedExtrasOverlay.qml")
        isWanted: root.recommendedExtras.isPresented && !root.windowState.isSettingsPresented
        keepsItem: true
        initialProperties: ({
            prompt: Qt.binding(() => root.recommendedExtras),
            windowState: Qt.binding(() => root.windowState)
        })
    }

    // The catalogue entry's overlay is loaded from its file when an entry
    // first opens, then kept; it plays its insertion as it is made.
    FileLoader {
        anchors.fill: parent
        file: "qrc:/qt/qml/Zorvath/Features/Agents/Marketplace/MarketplaceDetailOverlay.qml"
        isWanted: root.marketplace.detail !== null
        keepsItem: true
        initialProperties: ({
            visible: Qt.binding(() => !root.windowState.isSettingsPresented),
            viewModel: Qt.binding(() => root.marketplace)
        })
    }

    // The alert is made from its file at the first error, then kept.
    FileLoader {
        anchors.fill: parent
        file: Qt.resolvedUrl("DashboardErrorAlert.qml")
        isWanted: root.viewModel.showError
        keepsItem: true
        initialProperties: ({ viewModel: root.viewModel })
    }
}
