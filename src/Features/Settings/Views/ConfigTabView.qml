import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Auth
import Zorvath.DesignSystem
import Zorvath.Features.Agents
import Zorvath.Features.Budget
import Zorvath.Features.Dashboard
import Zorvath.Features.Settings
import Zorvath.Features.Settings.Providers
import Zorvath.Features.Status

// The page area of the settings: the selected page, framed under its title in
// a column of at most 880 points, or bare for the pages that bring their own
// layout. Each time it comes on screen the settings form is refilled from the
// stored settings. Every page is one component below (`pageComponent`).
Rectangle {
    id: root

    required property DashboardViewModel viewModel
    required property int selectedSection
    required property StatusPageViewModel statusPage
    property AuthManager authManager: null

    objectName: "configTabView"
    color: AppAppearance.windowBackgroundColor

    Component.onCompleted: root.viewModel.syncEditedFieldsFromSettings()

    SettingsPageFacts {
        id: page
        section: root.selectedSection
    }

    function pageComponent(section: int): Component {
        switch (section) {
        case SettingsPageSection.Profile: return profilePage
        case SettingsPageSection.Preferences: return preferencesPage
        case SettingsPageSection.Persona: return personaPage
        case SettingsPageSection.Status: return statusPage
        case SettingsPageSection.Gateway: return gatewayPage
        case SettingsPageSection.Provider: return providerPage
        case SettingsPageSection.Budget: return budgetPage
        case SettingsPageSection.Models: return modelsPage
        case SettingsPageSection.Channels: return channelsPage
        default: return logsPage
        }
    }

    // A new page for every change of the selection: pages start afresh.
    // qmllint disable unqualified
    // The delegate picks its page from this view's components.
    Repeater {
        model: [root.selectedSection]
        delegate: Loader {
            required property int modelData
            width: root.width
            height: root.height
            sourceComponent: page.isFramed ? pageFrame : root.pageComponent(modelData)
        }
    }
    // qmllint enable unqualified

    // qmllint disable unqualified
    // Loader components read this view's ids.
    Component {
        id: pageFrame
        SmoothScrollView {
            objectName: "settingsPageFrame"
            ColumnLayout {
                x: Units.spacingXL
                y: Units.spacingXL
                width: Math.min(880, root.width - 2 * Units.spacingXL)
                spacing: 18

                Text {
                    objectName: "settingsPageTitle"
                    Layout.fillWidth: true
                    text: page.title
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                    elide: Text.ElideRight
                }
                Loader {
                    Layout.fillWidth: true
                    sourceComponent: root.pageComponent(root.selectedSection)
                }
                Item { Layout.preferredHeight: Units.spacingXL - 18 }
            }
        }
    }

    Component {
        id: profilePage
        ProfileSettingsCard {
            authManager: root.authManager
            membershipManager: root.viewModel.membershipManager
        }
    }
    Component {
        id: preferencesPage
        PreferencesSettingsCard {}
    }
    Component {
        id: personaPage
        AgentPersonaSettingsList {
            editor: root.viewModel.agentSettings
        }
    }
    Component {
        id: gatewayPage
        ColumnLayout {
            spacing: 18
            GatewayConfigSection {
                Layout.fillWidth: true
                viewModel: root.viewModel
                showsTitle: true
            }
            SaveButtonsSection {
                Layout.fillWidth: true
                viewModel: root.viewModel
            }
            OpenConfigFileSection {
                Layout.fillWidth: true
                viewModel: root.viewModel
            }
        }
    }
    Component {
        id: providerPage
        ColumnLayout {
            spacing: 18
            ProviderSettingsIntro {
                Layout.fillWidth: true
            }
            QuorvexServiceSection {
                Layout.fillWidth: true
                viewModel: root.viewModel
                authManager: root.authManager ? root.authManager : root.viewModel.authManager
            }
            CustomProviderListSection {
                Layout.fillWidth: true
                viewModel: root.viewModel
            }
        }
    }
    Component {
        id: statusPage
        StatusTabView { page: root.statusPage }
    }
    Component {
        id: budgetPage
        BudgetTabView { viewModel: root.viewModel }
    }
    Component {
        id: modelsPage
        ModelsTabView { viewModel: root.viewModel }
    }
    Component {
        id: channelsPage
        SettingsPagePlaceholder { title: page.title }
    }
    Component {
        id: logsPage
        LogsTabView { viewModel: root.viewModel }
    }
    // qmllint enable unqualified
}
