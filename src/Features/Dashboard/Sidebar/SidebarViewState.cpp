/*
 * Keeps the sidebar's passing view state and hands the resulting work to the actions object. A
 * removal that needs confirming takes two steps: the ids are stored, then a confirm method acts on
 * them and clears them. Changes are announced through one shared signal, which notifies for every
 * property that is not constant.
 */
#include "Features/Dashboard/Sidebar/SidebarViewState.h"

#include "Features/Dashboard/Sidebar/DashboardSidebarActions.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarState.h"

SidebarViewState::SidebarViewState(DashboardSidebarState *sidebarState, DashboardSidebarActions *actions,
                                   QObject *parent)
    : QObject(parent)
    , m_sidebarState(sidebarState)
    , m_actions(actions)
{
}

void SidebarViewState::reset()
{
    m_deleteAgentConfirmId.clear();
    m_removeProjectAgentId.clear();
    m_removeProjectId.clear();
    m_removeProjectName.clear();
    m_removeProjectChatCount = 0;
    m_confirmingDeleteSessionId.clear();
    m_hoveredSessionId.clear();
    m_areAgentsCollapsed = false;
    m_isPinnedSessionsExpanded = true;
    m_expandedAgentIds.clear();
    m_fullyExpandedSessionAgents.clear();
    // Sent once after all fields are set, so no listener sees a half-reset state.
    emit changed();
}

void SidebarViewState::clearSessionRowState()
{
    m_confirmingDeleteSessionId.clear();
    m_hoveredSessionId.clear();
    Q_EMIT changed();
}

void SidebarViewState::updateSessionHover(const QString &sessionId, bool hovering)
{
    if (hovering) {
        m_hoveredSessionId = sessionId;
        Q_EMIT changed();
    } else if (m_hoveredSessionId == sessionId) {
        // Leaving the hovered row also drops a pending delete confirmation. If the pointer enters
        // row B before row A reports its exit, the stored id is already B and A's exit is ignored.
        clearSessionRowState();
    }
}

void SidebarViewState::armDelete(const QString &sessionId)
{
    m_confirmingDeleteSessionId = sessionId;
    // Marks the row as hovered too, so that leaving it matches in updateSessionHover and disarms
    // the delete.
    m_hoveredSessionId = sessionId;
    Q_EMIT changed();
}

void SidebarViewState::setAgentExpanded(const QString &agentId, bool expanded)
{
    // The map serves as a set: a folded agent has no key at all, rather than a false value.
    if (expanded)
        m_expandedAgentIds.insert(agentId, true);
    else
        m_expandedAgentIds.remove(agentId);
    Q_EMIT changed();
}

void SidebarViewState::expandFully(const QString &agentId)
{
    m_fullyExpandedSessionAgents.insert(agentId, true);
    Q_EMIT changed();
}

void SidebarViewState::createSession(const QString &agentId)
{
    clearSessionRowState();
    m_actions->createSessionForAgent(agentId);
    m_actions->selectTab(DashboardTab::Chat);
}

void SidebarViewState::requestProjectRemoval(const QString &agentId, const QString &projectId,
                                             const QString &projectName)
{
    const int count = m_actions->projectChatCount(projectId, agentId);
    // Nothing is stored on this path, so there is no confirmation to show and no signal to send.
    if (count == 0) {
        m_actions->removeProject(projectId, agentId);
        return;
    }
    m_removeProjectName = projectName;
    m_removeProjectChatCount = count;
    m_removeProjectAgentId = agentId;
    m_removeProjectId = projectId;
    Q_EMIT changed();
}

void SidebarViewState::confirmProjectRemoval()
{
    if (!m_removeProjectId.isEmpty())
        m_actions->removeProject(m_removeProjectId, m_removeProjectAgentId);
    // Comes last, because it clears the ids that the removal needs.
    cancelProjectRemoval();
}

void SidebarViewState::cancelProjectRemoval()
{
    // The dialog closing after a confirm asks again; a second notice would
    // re-enter its visible binding.
    if (m_removeProjectId.isEmpty() && m_removeProjectAgentId.isEmpty())
        return;
    // The name and count keep their old values; the ids are what mark a removal as pending.
    m_removeProjectId.clear();
    m_removeProjectAgentId.clear();
    Q_EMIT changed();
}

void SidebarViewState::confirmAgentRemoval()
{
    if (!m_deleteAgentConfirmId.isEmpty()) {
        m_actions->removeAgent(m_deleteAgentConfirmId);
        // Needs the id, so the clear comes later. This call already emits changed while the id is
        // still set.
        setAgentExpanded(m_deleteAgentConfirmId, false);
    }
    m_deleteAgentConfirmId.clear();
    Q_EMIT changed();
}
