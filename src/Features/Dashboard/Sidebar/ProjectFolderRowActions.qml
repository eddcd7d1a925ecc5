import QtQuick
import Zorvath.Features.Dashboard
import Zorvath.Localization

// A project folder row's hover action: a new chat in that folder.
SidebarIconButton {
    id: root

    required property AgentProjectFolderRow folder

    objectName: "projectNewChatButton"
    symbol: "plus"
    tooltip: I18n.t("workspace.project.newChat")
    onClicked: root.folder.newSession()
}
