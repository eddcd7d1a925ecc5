pragma ComponentBehavior: Bound

import QtQuick
import Zorvath.Features.Dashboard
import Zorvath.Features.Sessions
import Zorvath.Localization

// The sidebar's group of pinned chats, of every agent.
SidebarCollapsibleRow {
    id: group

    required property SidebarViewState viewState
    readonly property DashboardSidebarState snapshot: group.viewState.sidebarState

    objectName: "pinnedGroup"
    title: I18n.t("dashboard.sidebar.pinned")
    isExpanded: group.viewState.isPinnedSessionsExpanded
    showsIconSlot: true
    iconName: "pin"
    onToggled: {
        group.viewState.clearSessionRowState()
        group.viewState.isPinnedSessionsExpanded = !group.viewState.isPinnedSessionsExpanded
    }

    SidebarSessionList {
        sidebar: group.viewState
        switchGlobally: true
        sessions: ChatSessionListProxyModel {
            sourceModel: group.snapshot.sessionList
            pinnedOnly: true
            filter: group.snapshot.sessionListFilter
        }
    }
}
