import QtQuick
import Zorvath.Features.Dashboard
import Zorvath.Localization

// Asks before a project folder leaves an agent with its chats. The sidebar
// makes it from its file the first time a project is to go.
SidebarConfirmDialog {
    id: root

    required property SidebarViewState sidebar

    objectName: "removeProjectDialog"
    visible: root.sidebar.removeProjectId.length > 0
    title: I18n.t("dashboard.project.remove.title")
    message: I18n.format("dashboard.project.remove.message", undefined,
                         [root.sidebar.removeProjectName, root.sidebar.removeProjectChatCount,
                          root.sidebar.sidebarState.agentName(root.sidebar.removeProjectAgentId)])
    confirmObjectName: "confirmRemoveProject"
    onConfirmed: root.sidebar.confirmProjectRemoval()
    onClosed: root.sidebar.cancelProjectRemoval()
}
