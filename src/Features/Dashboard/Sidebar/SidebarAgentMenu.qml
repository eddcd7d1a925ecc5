import QtQuick
import QtQuick.Controls.Basic
import Zorvath.Features.Dashboard
import Zorvath.Localization

// The context menu of an agent row, one for the whole sidebar: each right
// click fills it with that row's agent and opens it at the pointer.
Menu {
    id: menu

    required property SidebarViewState sidebar

    property string agentId: ""
    property bool isRemovable: false

    function show(forAgentId: string, removable: bool) {
        menu.agentId = forAgentId
        menu.isRemovable = removable
        menu.popup()
    }

    objectName: "agentMenu_" + menu.agentId

    MenuItem {
        text: I18n.t("dashboard.agent.addWorkFolder")
        onTriggered: menu.sidebar.actions.openProject(menu.agentId)
    }
    // Hidden items keep no height, so the menu shows no empty row.
    MenuSeparator {
        visible: menu.isRemovable
        height: visible ? implicitHeight : 0
    }
    MenuItem {
        objectName: "removeAgentItem"
        visible: menu.isRemovable
        height: visible ? implicitHeight : 0
        text: I18n.t("dashboard.agent.remove.title")
        onTriggered: menu.sidebar.deleteAgentConfirmId = menu.agentId
    }
}
