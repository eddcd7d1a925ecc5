import QtQuick
import Zorvath.Features.Dashboard
import Zorvath.Localization

// Asks before an agent is removed. The sidebar makes it from its file the
// first time an agent is to go.
SidebarConfirmDialog {
    id: root

    required property SidebarViewState sidebar

    objectName: "removeAgentDialog"
    visible: root.sidebar.deleteAgentConfirmId.length > 0
    title: I18n.t("dashboard.agent.remove.title")
    message: root.sidebar.sidebarState.isAgentListed(root.sidebar.deleteAgentConfirmId)
             ? I18n.format("dashboard.agent.remove.message", undefined,
                           [root.sidebar.sidebarState.agentName(root.sidebar.deleteAgentConfirmId)])
             : ""
    confirmObjectName: "confirmRemoveAgent"
    onConfirmed: root.sidebar.confirmAgentRemoval()
    onClosed: root.sidebar.deleteAgentConfirmId = ""
}
