import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Localization

// An agent row's hover actions: add a work folder, start a chat.
Row {
    id: root

    required property SidebarViewState sidebar
    required property string agentId

    spacing: Units.spacingXXS

    SidebarIconButton {
        symbol: "folder.badge.plus"
        tooltip: I18n.t("dashboard.agent.addWorkFolder")
        onClicked: {
            root.sidebar.clearSessionRowState()
            root.sidebar.actions.openProject(root.agentId)
        }
    }
    SidebarIconButton {
        symbol: "plus"
        tooltip: I18n.t("dashboard.session.newChat")
        onClicked: root.sidebar.createSession(root.agentId)
    }
}
