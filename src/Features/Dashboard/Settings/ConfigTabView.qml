import QtQuick
import QtQuick.Layouts
import Zorvath.Core.Auth
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Features.Agents
import Zorvath.Features.Settings
import Zorvath.Features.Settings.Providers
import Zorvath.Pages

// The page area of the settings: the selected page, framed under its title in
// a column of at most 880 points, or bare for the pages that bring their own
// layout. Each time it comes on screen the settings form is refilled from the
// stored settings. A page the window also shows as a tab comes from the
// window's page host; the settings' own pages are components below.
Rectangle {
    id: root

    required property int selectedSection
    required property AgentSettingsEditor agentSettings
    required property DashboardPages pages
    // The form the gateway and providers pages edit.
    readonly property ProviderSettingsForm form: root.pages.settingsForm
    property AuthManager authManager: null

    objectName: "configTabView"
    color: AppAppearance.windowBackgroundColor

    Component.onCompleted: root.form.syncEditedFieldsFromSettings()

    DashboardPageFacts {
        id: page
        section: root.selectedSection
    }

    function pageComponent(section: int): Component {
        if (page.tabSharingSection(section) >= 0)
            return sharedPage
        switch (section) {
        case SettingsPageSection.Profile: return profilePage
        case SettingsPageSection.Preferences: return preferencesPage
        case SettingsPageSection.Persona: return personaPage
        case SettingsPageSection.Gateway: return gatewayPage
        default: return providerPage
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
            membershipManager: root.form.membershipManager
        }
    }
    Component {
        id: preferencesPage
        PreferencesSettingsCard {}
    }
    Component {
        id: personaPage
        AgentPersonaSettingsList {
            editor: root.agentSettings
        }
    }
    Component {
        id: gatewayPage
        ColumnLayout {
            spacing: 18
            GatewayConfigSection {
                Layout.fillWidth: true
                form: root.form
                showsTitle: true
            }
            SaveButtonsSection {
                Layout.fillWidth: true
                form: root.form
            }
            OpenConfigFileSection {
                Layout.fillWidth: true
                form: root.form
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
                form: root.form
                authManager: root.authManager
            }
            CustomProviderListSection {
                Layout.fillWidth: true
                form: root.form
            }
        }
    }
    Component {
        id: sharedPage
        DashboardPageHost {
            tab: page.tabSharingSection(root.selectedSection)
            pages: root.pages
        }
    }
    // qmllint enable unqualified
}
