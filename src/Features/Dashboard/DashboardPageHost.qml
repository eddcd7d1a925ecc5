import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Agents
import Zorvath.Features.Budget
import Zorvath.Features.Channels
import Zorvath.Features.Cron
import Zorvath.Features.Dashboard
import Zorvath.Features.Plugins
import Zorvath.Features.Settings
import Zorvath.Features.Skills
import Zorvath.Features.Status
import Zorvath.Localization

// The one place that maps a page of the window to its view. The page area
// and the settings window both show their pages through it; the chat and the
// settings shell are the page area's own.
Loader {
    id: root

    required property int tab
    required property DashboardViewModel dashboard
    required property DashboardPages pages

    objectName: "dashboardPageHost"

    sourceComponent: {
        switch (root.tab) {
        case DashboardTab.Status: return statusPage
        case DashboardTab.Budget: return budgetPage
        case DashboardTab.Billing:
            return root.dashboard.membershipManager ? billingPage : billingLoginRequiredPage
        case DashboardTab.Persona: return personaPage
        case DashboardTab.SubAgents: return subAgentsPage
        case DashboardTab.Market: return marketPage
        case DashboardTab.TasksLogs: return cronPage
        case DashboardTab.Models: return modelsPage
        case DashboardTab.Cron: return cronPage
        case DashboardTab.Logs: return logsPage
        case DashboardTab.Plugins: return pluginsPage
        case DashboardTab.Channels: return channelsPage
        case DashboardTab.Skills: return skillsPage
        default: return placeholderPage
        }
    }

    // qmllint disable unqualified
    // Loader components read this host's inputs.
    Component {
        id: statusPage
        StatusTabView {
            page: root.pages.statusPage
        }
    }
    Component {
        id: budgetPage
        BudgetTabView {
            page: root.pages.budgetPage
        }
    }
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
        id: personaPage
        PersonaTabView {
            viewModel: root.pages.agentPages.makePersonaViewModel()
        }
    }
    Component {
        id: subAgentsPage
        SubAgentsTabView {
            page: root.pages.agentPages.makeSubAgentsPage()
        }
    }
    Component {
        id: marketPage
        MarketplaceView {
            viewModel: root.dashboard.marketplace
        }
    }
    Component {
        id: modelsPage
        ModelsTabView {
            page: root.pages.modelsPage
        }
    }
    Component {
        id: cronPage
        CronTabView {
            page: root.pages.cronPage
        }
    }
    Component {
        id: logsPage
        LogsTabView {
            page: root.pages.logsPage
        }
    }
    Component {
        id: pluginsPage
        PluginsTabView {
            page: root.pages.pluginsPage
        }
    }
    Component {
        id: channelsPage
        ChannelsTabView {
            page: root.pages.channelsPage
        }
    }
    Component {
        id: skillsPage
        SkillsTabView {
            page: root.pages.skillsPage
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
