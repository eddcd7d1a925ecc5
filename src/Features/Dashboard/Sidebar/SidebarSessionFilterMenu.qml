pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Zorvath.Features.Dashboard
import Zorvath.Features.Sessions
import Zorvath.Localization

// Which chats the agent list shows: the active ones, the archived ones or all.
// The agent header makes it from its file at the first click on its filter button.
Menu {
    id: menu

    required property SidebarViewState sidebar

    objectName: "sessionFilterMenu"

    Repeater {
        model: [
            { key: "dashboard.session.filter.active", filter: ChatSessionListFilter.Active },
            { key: "dashboard.session.filter.archived", filter: ChatSessionListFilter.Archived },
            { key: "dashboard.session.filter.all", filter: ChatSessionListFilter.All }
        ]
        delegate: MenuItem {
            required property var modelData
            text: I18n.t(modelData.key)
            checkable: true
            checked: menu.sidebar.sidebarState.sessionListFilter === modelData.filter
            onTriggered: {
                menu.sidebar.clearSessionRowState()
                menu.sidebar.actions.setSessionListFilter(modelData.filter)
            }
        }
    }
}
