import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization

// The one place that maps a page of the window to its view. The page area
// and the settings window both show their pages through it; the chat and the
// settings shell are the page area's own. Each page's view is loaded from its
// file when its tab opens, so the window compiles no page it does not show.
Loader {
    id: root

    required property int tab
    required property DashboardViewModel dashboard
    required property DashboardPages pages

    readonly property string pageFile: {
        switch (root.tab) {
        case DashboardTab.Status: return "Zorvath/Features/Status/Views/StatusTabView.qml"
        case DashboardTab.Budget: return "Zorvath/Features/Budget/Views/BudgetTabView.qml"
        case DashboardTab.Billing:
            return root.dashboard.membershipManager ? "Zorvath/Features/Settings/Account/BillingTabView.qml" : ""
        case DashboardTab.Persona: return "Zorvath/Features/Agents/Persona/PersonaTabView.qml"
        case DashboardTab.SubAgents: return "Zorvath/Features/Agents/SubAgents/SubAgentsTabView.qml"
        case DashboardTab.Market: return "Zorvath/Features/Agents/Marketplace/MarketplaceView.qml"
        case DashboardTab.TasksLogs: return "Zorvath/Features/Cron/Views/CronTabView.qml"
        case DashboardTab.Models: return "Zorvath/Features/Settings/Views/ModelsTabView.qml"
        case DashboardTab.Cron: return "Zorvath/Features/Cron/Views/CronTabView.qml"
        case DashboardTab.Logs: return "Zorvath/Features/Status/Views/LogsTabView.qml"
        case DashboardTab.Plugins: return "Zorvath/Features/Plugins/Views/PluginsTabView.qml"
        case DashboardTab.Channels: return "Zorvath/Features/Channels/Views/ChannelsTabView.qml"
        case DashboardTab.Skills: return "Zorvath/Features/Skills/Views/SkillsTabView.qml"
        default: return ""
        }
    }

    // What the page of the tab needs from this host.
    function pageProperties() {
        switch (root.tab) {
        case DashboardTab.Status: return { page: root.pages.statusPage }
        case DashboardTab.Budget: return { page: root.pages.budgetPage }
        case DashboardTab.Billing: return { membershipManager: root.dashboard.membershipManager }
        case DashboardTab.Persona: return { viewModel: root.pages.agentPages.makePersonaViewModel() }
        case DashboardTab.SubAgents: return { page: root.pages.agentPages.makeSubAgentsPage() }
        case DashboardTab.Market: return { viewModel: root.dashboard.marketplace }
        case DashboardTab.TasksLogs: return { page: root.pages.cronPage }
        case DashboardTab.Models: return { page: root.pages.modelsPage }
        case DashboardTab.Cron: return { page: root.pages.cronPage }
        case DashboardTab.Logs: return { page: root.pages.logsPage }
        case DashboardTab.Plugins: return { page: root.pages.pluginsPage }
        case DashboardTab.Channels: return { page: root.pages.channelsPage }
        case DashboardTab.Skills: return { page: root.pages.skillsPage }
        default: return {}
        }
    }

    function show() {
        if (root.pageFile.length > 0) {
            root.setSource("qrc:/qt/qml/" + root.pageFile, root.pageProperties())
            return
        }
        root.source = ""
        root.sourceComponent = root.tab === DashboardTab.Billing ? billingLoginRequiredPage : placeholderPage
    }

    objectName: "dashboardPageHost"

    // A new tab, or the billing page coming or going with the membership, shows another page.
    readonly property string shownPage: root.tab + ":" + root.pageFile
    onShownPageChanged: show()
    Component.onCompleted: show()

    // qmllint disable unqualified
    // Loader components read this host's inputs.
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
        id: placeholderPage
        TabPlaceholderPage {
            tab: root.tab
        }
    }
    // qmllint enable unqualified
}
