import QtQuick
import Zorvath.Features.Dashboard
import Zorvath.Pages

// The Configuration tab's page: the settings shell in the page area, on the
// section its host keeps. The page area loads it from its file when the tab
// opens, so a start compiles none of the settings' views.
SettingsShellView {
    id: root

    required property DetailContentView host

    selectedSection: root.host.fallbackSettingsSection
    onSectionPicked: section => root.host.fallbackSettingsSection = section
    onBackToApp: root.host.dashboard.selectedTab = DashboardTab.Chat
}
