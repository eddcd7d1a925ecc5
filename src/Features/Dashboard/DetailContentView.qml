import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Auth
import Zorvath.DesignSystem
import Zorvath.Features.Agents
import Zorvath.Features.Budget
import Zorvath.Features.Chat
import Zorvath.Features.Cron
import Zorvath.Features.Dashboard
import Zorvath.Features.Settings
import Zorvath.Features.Status
import Zorvath.Localization

// The page area: one page at a time, the collaboration region at its leading
// edge. The chat page is always built and only hidden under other pages, so
// its draft and scroll position survive a visit elsewhere; every other page
// is made when its tab opens and dropped when it closes.
RowLayout {
    id: root

    required property DashboardViewModel dashboard
    required property DashboardPages pages
    property MarkdownWebContext markdownWebContext: null
    property AuthManager authManager: null
    // The page the Configuration tab shows; kept while the tab host lives.
    property int fallbackSettingsSection: SettingsPageSection.Profile

    readonly property DashboardWindowState windowState: root.dashboard.windowState
    readonly property bool chatPageShowing: root.windowState.chatPageShowing

    spacing: 0

    Connections {
        target: root.dashboard
        function onSelectedTabChanged() {
            if (root.dashboard.selectedTab === DashboardTab.Chat)
                root.dashboard.returnToChatPage()
        }
    }

    // The title chip asks for a user message; the chat's timeline shows it.
    Connections {
        target: root.windowState
        function onRequestedUserMessageJumpIdChanged() {
            const messageId = root.windowState.requestedUserMessageJumpId
            if (messageId === "")
                return
            chatView.timeline.jumpToUserMessage(messageId)
            root.windowState.requestedUserMessageJumpId = ""
        }
    }

    CollabSidePanel {
        Layout.fillHeight: true
        visible: root.windowState.showCollabPanel
        windowState: root.windowState
    }

    Item {
        id: mainContent
        objectName: "mainContent"
        Layout.fillWidth: true
        Layout.fillHeight: true

        ChatView {
            id: chatView
            objectName: "chatPage"
            // The agent settings panel takes its width from the chat, never lies over it.
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: agentSettingsPanel.left
            page: root.pages.chatPage
            webContext: root.markdownWebContext
            pageShowing: root.chatPageShowing
            opacity: root.chatPageShowing ? 1 : 0
            enabled: root.chatPageShowing
            terminalOpen: root.windowState.terminalOpen
            terminalWorkspacePath: root.windowState.terminalOpen ? root.windowState.terminalWorkspacePath() : ""
            terminalHeight: root.windowState.terminalHeight
            onTerminalHeightRequested: height => root.windowState.terminalHeight = height
            onTerminalCloseRequested: root.windowState.terminalOpen = false
        }

        // The selected agent's settings slide in at the chat's trailing edge.
        AgentSettingsPanel {
            id: agentSettingsPanel
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: implicitWidth
            x: shown ? parent.width - width : parent.width
            visible: x < parent.width
            readonly property bool shown: root.chatPageShowing && root.dashboard.agentSettingsOpen
                                          && root.dashboard.agentSettings.hasAgent
            editor: root.dashboard.agentSettings
            onClose: root.dashboard.agentSettingsOpen = false
            Behavior on x { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }
        }

        // One delegate for the page of the selected tab; a new tab makes a new page.
        Repeater {
            model: root.chatPageShowing ? [] : [root.dashboard.selectedTab]
            // qmllint disable unqualified
            // The delegate picks its page from the window's view model.
            delegate: Loader {
                id: page
                required property int modelData
                anchors.fill: parent
                sourceComponent: {
                    if (page.modelData === DashboardTab.Market)
                        return marketPage
                    if (page.modelData === DashboardTab.Persona)
                        return personaPage
                    if (page.modelData === DashboardTab.SubAgents)
                        return subAgentsPage
                    if (page.modelData === DashboardTab.Billing)
                        return root.dashboard.membershipManager ? billingPage : billingLoginRequiredPage
                    if (page.modelData === DashboardTab.Config)
                        return configurationPage
                    if (page.modelData === DashboardTab.Models)
                        return modelsPage
                    if (page.modelData === DashboardTab.Cron)
                        return cronPage
                    if (page.modelData === DashboardTab.Status)
                        return statusPage
                    if (page.modelData === DashboardTab.Logs)
                        return logsPage
                    if (page.modelData === DashboardTab.Budget)
                        return budgetPage
                    return placeholderPage
                }
            }
            // qmllint enable unqualified
        }
    }

    // qmllint disable unqualified
    // Loader components read the window's view model.
    Component {
        id: billingPage
        BillingTabView {
            membershipManager: root.dashboard.membershipManager
        }
    }
    Component {
        id: billingLoginRequiredPage
        Item {
            Text {
                objectName: "billingLoginRequired"
                anchors.centerIn: parent
                width: parent.width - 2 * Units.spacingL
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("billing.loginRequired")
                font.pixelSize: Units.fontBody
                color: AppAppearance.secondaryLabelColor
            }
        }
    }
    Component {
        id: configurationPage
        SettingsShellView {
            selectedSection: root.fallbackSettingsSection
            statusPageViewModel: root.pages.statusPage
            logsPageViewModel: root.pages.logsPage
            budgetPageViewModel: root.pages.budgetPage
            form: root.pages.settingsForm
            modelsPage: root.pages.modelsPage
            agentSettings: root.dashboard.agentSettings
            authManager: root.authManager
            onSectionPicked: section => root.fallbackSettingsSection = section
            onBackToApp: root.dashboard.selectedTab = DashboardTab.Chat
        }
    }
    Component {
        id: statusPage
        StatusTabView {
            page: root.pages.statusPage
        }
    }
    Component {
        id: logsPage
        LogsTabView {
            page: root.pages.logsPage
        }
    }
    Component {
        id: modelsPage
        ModelsTabView {
            page: root.pages.modelsPage
        }
    }
    Component {
        id: budgetPage
        BudgetTabView {
            page: root.pages.budgetPage
        }
    }
    Component {
        id: cronPage
        CronTabView {
            page: root.pages.cronPage
        }
    }
    Component {
        id: marketPage
        MarketplaceView {
            viewModel: root.dashboard.marketplace
        }
    }
    Component {
        id: subAgentsPage
        SubAgentsTabView {
            page: root.pages.agentPages.makeSubAgentsPage()
        }
    }
    Component {
        id: personaPage
        PersonaTabView {
            viewModel: root.pages.agentPages.makePersonaViewModel()
        }
    }
    Component {
        id: placeholderPage
        TabPlaceholderPage {
            tab: root.dashboard.selectedTab
        }
    }
    // qmllint enable unqualified
}
