import QtQuick
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard
import Zorvath.Pages

// What the sidebar keeps for itself while it is shown: which chat row is
// hovered or waits for its delete confirmation, which agents are open, and
// the agent whose removal awaits confirmation. Shared by its parts.
QtObject {
    id: viewState

    required property DashboardSidebarState sidebarState
    required property DashboardSidebarActions actions
    property bool isDark: AppAppearance.isDark

    property string deleteAgentConfirmId: ""
    // The project whose removal from an agent awaits confirmation, and how many chats go with it.
    property string removeProjectAgentId: ""
    property string removeProjectId: ""
    property string removeProjectName: ""
    property int removeProjectChatCount: 0
    property string confirmingDeleteSessionId: ""
    property string hoveredSessionId: ""
    property bool areAgentsCollapsed: false
    property bool isPinnedSessionsExpanded: true
    // Sets of agent ids, as object keys.
    property var expandedAgentIds: ({})
    property var fullyExpandedSessionAgents: ({})

    // A right click on a chat row; the sidebar's one row menu answers it.
    signal sessionMenuRequested(string sessionId, string title, bool isPinned, bool isArchived)
    // A right click on an agent row or a project folder row; the sidebar's one menu of each answers it.
    // The folder row goes as an Item: naming its type here would make the two files need each other.
    signal agentMenuRequested(string agentId, bool isRemovable)
    signal projectMenuRequested(Item row)

    // The rows of the sidebar's list, which the arrow keys move between; the
    // buttons inside a row are left to Tab.
    function isListRow(item: Item): bool {
        const name = item.objectName
        return name === "rowHeader" || name === "agentSectionHeader" || name === "showMoreRow" || name === "newChatRow"
            || name === "searchChatsRow" || name.startsWith("navRow_") || name.startsWith("sessionRow_")
    }
    function isWithin(item: Item, ancestor: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === ancestor)
                return true
        }
        return false
    }
    // Up and Down: the focus moves to the row before or after the focused one
    // and stays on the first or last row at the ends.
    function focusNeighbourRow(list: Item, forward: bool) {
        let at = list.Window.activeFocusItem
        while (at) {
            at = at.nextItemInFocusChain(forward)
            if (!at || !isWithin(at, list))
                return
            if (isListRow(at)) {
                at.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }
    // Left on a chat or a folded group: the focus goes to the header of the group it is in.
    function focusGroupRow(list: Item) {
        const focused = list.Window.activeFocusItem
        let at = focused
        while (at) {
            at = at.nextItemInFocusChain(false)
            if (!at || !isWithin(at, list) || at === focused)
                return
            const isHeader = at.objectName === "rowHeader" || at.objectName === "agentSectionHeader"
            if (isHeader && at.parent && at.parent !== focused.parent && isWithin(focused, at.parent)) {
                at.forceActiveFocus(Qt.BacktabFocusReason)
                return
            }
        }
    }

    // A pending delete confirmation or hover mark never outlives a click elsewhere.
    function clearSessionRowState() {
        confirmingDeleteSessionId = ""
        hoveredSessionId = ""
    }
    // Leaving a row that is no longer the hovered one changes nothing.
    function updateSessionHover(sessionId, hovering) {
        if (hovering)
            hoveredSessionId = sessionId
        else if (hoveredSessionId === sessionId)
            clearSessionRowState()
    }
    function armDelete(sessionId) {
        confirmingDeleteSessionId = sessionId
        hoveredSessionId = sessionId
    }
    function withKey(set, key, present) {
        const copy = Object.assign({}, set)
        if (present)
            copy[key] = true
        else
            delete copy[key]
        return copy
    }
    function isAgentExpanded(agentId) {
        return expandedAgentIds[agentId] === true
    }
    function setAgentExpanded(agentId, expanded) {
        expandedAgentIds = withKey(expandedAgentIds, agentId, expanded)
    }
    function isFullyExpanded(agentId) {
        return fullyExpandedSessionAgents[agentId] === true
    }
    function expandFully(agentId) {
        fullyExpandedSessionAgents = withKey(fullyExpandedSessionAgents, agentId, true)
    }
    function createSession(agentId) {
        clearSessionRowState()
        actions.createSessionForAgent(agentId)
        actions.selectTab(DashboardTab.Chat)
    }
    // Removing a project from an agent deletes the agent's chats in it, so
    // that asks first; a project without chats goes at once.
    function requestProjectRemoval(agentId, projectId, projectName) {
        const count = actions.projectChatCount(projectId, agentId)
        if (count === 0) {
            actions.removeProject(projectId, agentId)
            return
        }
        removeProjectName = projectName
        removeProjectChatCount = count
        removeProjectAgentId = agentId
        removeProjectId = projectId
    }
    function confirmProjectRemoval() {
        if (removeProjectId.length > 0)
            actions.removeProject(removeProjectId, removeProjectAgentId)
        cancelProjectRemoval()
    }
    function cancelProjectRemoval() {
        removeProjectId = ""
        removeProjectAgentId = ""
    }
    function confirmAgentRemoval() {
        if (deleteAgentConfirmId.length > 0) {
            actions.removeAgent(deleteAgentConfirmId)
            setAgentExpanded(deleteAgentConfirmId, false)
        }
        deleteAgentConfirmId = ""
    }
}
