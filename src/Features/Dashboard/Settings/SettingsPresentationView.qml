import QtQuick
import Zorvath.Features.Dashboard

// The settings over the whole window, as the window state presents them.
// DashboardView loads it from its file each time the settings open, so a
// start compiles none of the settings' views.
SettingsShellView {
    id: root

    required property DashboardWindowState windowState

    selectedSection: root.windowState.settingsSection
    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }
    onSectionPicked: section => root.windowState.openSettingsSection(section)
    onBackToApp: root.windowState.returnToApp()
}
