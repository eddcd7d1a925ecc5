pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Features.Sessions
import Zorvath.Localization
import Zorvath.Pages

// The "Agent" header with the list filter and the new-agent button, then one
// collapsible row per agent holding its project folders and chats.
Column {
    id: section

    required property SidebarViewState sidebar

    readonly property DashboardSidebarState sidebarState: sidebar.sidebarState
    readonly property DashboardSidebarActions actions: sidebar.actions
    readonly property bool isFiltered: sidebarState.sessionListFilter !== ChatSessionListFilter.Active

    spacing: 0

    Item {
        id: header
        objectName: "agentSectionHeader"
        width: section.width
        height: 20 + Units.spacingS + Units.spacingS + Units.spacingXXS
        readonly property bool isHovering: headerHover.hovered

        // The section's heading folds the agent list, by keyboard too.
        function toggleAgents() {
            section.sidebar.clearSessionRowState()
            section.sidebar.areAgentsCollapsed = !section.sidebar.areAgentsCollapsed
        }
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Agent")
        Accessible.description: section.sidebar.areAgentsCollapsed ? I18n.t("accessibility.state.collapsed", "Collapsed")
                                                                   : I18n.t("accessibility.state.expanded", "Expanded")
        Accessible.onPressAction: header.toggleAgents()
        Keys.onReturnPressed: header.toggleAgents()
        Keys.onEnterPressed: header.toggleAgents()
        Keys.onSpacePressed: header.toggleAgents()
        Keys.onRightPressed: if (section.sidebar.areAgentsCollapsed) header.toggleAgents()
        Keys.onLeftPressed: if (!section.sidebar.areAgentsCollapsed) header.toggleAgents()
        FocusRing { shown: header.activeFocus; radius: Units.radiusM }

        HoverHandler { id: headerHover }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Units.spacingS
            anchors.rightMargin: Units.spacingS
            anchors.topMargin: Units.spacingS + Units.spacingXXS
            anchors.bottomMargin: Units.spacingXXS
            spacing: Units.spacingS + Units.spacingXXS

            SymbolIcon {
                Layout.preferredWidth: Units.iconM
                Layout.preferredHeight: Units.iconM
                name: "person"
                color: AppAppearance.labelColor
            }
            Text {
                text: qsTr("Agent")
                font.pixelSize: Units.fontBodyLarge
                color: AppAppearance.labelColor
            }
            SymbolIcon {
                objectName: "sectionChevron"
                Layout.preferredWidth: Units.iconXS
                Layout.preferredHeight: Units.iconXS
                name: "chevron.right"
                rotation: section.sidebar.areAgentsCollapsed ? 0 : 90
                opacity: header.isHovering ? 1 : 0
                color: AppAppearance.secondaryLabelColor
                Behavior on rotation { NumberAnimation { duration: Units.durationNormal } }
                Behavior on opacity { NumberAnimation { duration: Units.durationFast } }
            }
            Item { Layout.fillWidth: true }
            SidebarIconButton {
                id: filterButton
                objectName: "filterButton"
                symbol: section.isFiltered ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease"
                tint: section.isFiltered ? AppAppearance.accentColor : AppAppearance.secondaryLabelColor
                tooltip: I18n.t("dashboard.session.filter.tooltip")
                onClicked: {
                    filterMenu.isWanted = true
                    const menu = filterMenu.item as SidebarSessionFilterMenu
                    menu.popup(filterButton, 0, filterButton.height)
                }

                FileLoader {
                    id: filterMenu
                    file: Qt.resolvedUrl("SidebarSessionFilterMenu.qml")
                    keepsItem: true
                    initialProperties: ({ sidebar: section.sidebar })
                }
            }
            Item {
                implicitWidth: Units.iconL
                implicitHeight: Units.iconL

                // The new-agent button shows only under the pointer: it is
                // made at the first hover, then kept.
                FileLoader {
                    isWanted: header.isHovering
                    keepsItem: true
                    file: Qt.resolvedUrl("SidebarNewAgentButton.qml")
                    initialProperties: ({ sidebar: section.sidebar, isShown: Qt.binding(() => header.isHovering) })
                }
            }
        }
        TapHandler {
            onTapped: header.toggleAgents()
        }
    }

    Column {
        objectName: "agentList"
        width: section.width
        visible: !section.sidebar.areAgentsCollapsed
        height: visible ? implicitHeight : 0
        clip: true

        Text {
            visible: section.sidebarState.agents.count === 0
            width: parent.width
            leftPadding: Units.spacingS
            rightPadding: Units.spacingS
            text: qsTr("No agents yet")
            font.pixelSize: Units.fontSmall
            color: AppAppearance.secondaryLabelColor
        }

        Repeater {
            model: section.sidebarState.agents

            delegate: SidebarCollapsibleRow {
                id: agentRow

                required property string agentId
                required property string name
                required property bool isRemovable

                readonly property bool isActive: section.sidebarState.selectedAgentId === agentId
                                                 && section.sidebarState.selectedTab === DashboardTab.Chat

                objectName: "agentRow_" + agentId
                width: section.width
                title: name
                isExpanded: section.sidebar.expandedAgentIds[agentId] === true
                isSelected: isActive
                hasSelectAction: true
                showsChevronAlways: true
                onToggled: {
                    section.sidebar.clearSessionRowState()
                    section.sidebar.setAgentExpanded(agentId, !isExpanded)
                }
                onSelected: {
                    section.sidebar.clearSessionRowState()
                    section.sidebar.setAgentExpanded(agentId, true)
                    section.actions.selectAgentChat(agentId)
                }
                onContextMenuRequested: section.sidebar.agentMenuRequested(agentRow.agentId, agentRow.isRemovable)
                hoverActionsFile: Qt.resolvedUrl("SidebarAgentRowActions.qml")
                hoverActionsProperties: ({ sidebar: section.sidebar, agentId: agentRow.agentId })

                // A folded agent builds none of its chats until it is first
                // unfolded; then they stay, as the row's other parts do.
                readonly property bool chatsWanted: isExpanded || chats.count > 0

                Repeater {
                    id: chats
                    model: agentRow.chatsWanted ? 1 : 0

                    delegate: Column {
                        id: agentChats

                        readonly property SidebarProjectListModel projects: section.sidebarState.projects(agentRow.agentId)

                        width: agentRow.width

                        Text {
                            objectName: "emptyListText"
                            visible: section.sidebarState.sessionsRestored && agentChats.projects.count === 0
                                     && generalList.sessions.count === 0
                            width: parent.width
                            leftPadding: Units.spacingS
                            rightPadding: Units.spacingS
                            topPadding: Units.spacingS
                            bottomPadding: Units.spacingXS
                            wrapMode: Text.Wrap
                            text: {
                                switch (section.sidebarState.sessionListFilter) {
                                case ChatSessionListFilter.Archived: return I18n.t("dashboard.session.empty.archived")
                                case ChatSessionListFilter.All: return I18n.t("dashboard.session.empty.all")
                                default: return I18n.t("dashboard.session.empty.active")
                                }
                            }
                            font.pixelSize: Units.fontSmall
                            color: AppAppearance.secondaryLabelColor
                        }

                        Repeater {
                            model: agentChats.projects

                            delegate: AgentProjectFolderRow {
                                id: folderRow

                                objectName: "projectFolderRow_" + folderRow.projectId
                                width: agentRow.width
                                sidebar: section.sidebar
                                onToggled: {
                                    section.sidebar.clearSessionRowState()
                                    section.actions.toggleProjectCollapse(agentRow.agentId, folderRow.projectId)
                                }
                                onNewSession: {
                                    section.sidebar.clearSessionRowState()
                                    section.actions.createSessionForProject(agentRow.agentId, folderRow.projectId)
                                    section.actions.selectTab(DashboardTab.Chat)
                                }
                                onRevealInFinder: section.actions.revealProjectInFinder(folderRow.projectId)
                                onRemoveFromAgent: section.sidebar.requestProjectRemoval(agentRow.agentId, folderRow.projectId,
                                                                                         folderRow.displayName)

                                SidebarSessionList {
                                    sidebar: section.sidebar
                                    agentId: agentRow.agentId
                                    sessions: SidebarSessionListProxyModel {
                                        sourceModel: section.sidebarState.sessionList
                                        agentId: agentRow.agentId
                                        projectId: folderRow.projectId
                                        filter: section.sidebarState.sessionListFilter
                                    }
                                }
                            }
                        }

                        SidebarSessionList {
                            id: generalList
                            sidebar: section.sidebar
                            agentId: agentRow.agentId
                            limit: 8
                            isFullyExpanded: section.sidebar.fullyExpandedSessionAgents[agentRow.agentId] === true
                            onShowMoreRequested: section.sidebar.expandFully(agentRow.agentId)
                            sessions: SidebarSessionListProxyModel {
                                sourceModel: section.sidebarState.sessionList
                                agentId: agentRow.agentId
                                filter: section.sidebarState.sessionListFilter
                            }
                        }
                    }
                }
            }
        }
    }
}
