#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/ChatTimelineFeed.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"

// The chat page shows one timeline: the selected agent's chat. The feed keeps
// the rows in step with the chat state; a change of agent rebuilds them once.
void DashboardViewModel::setUpTimeline()
{
    m_timeline = new ChatTimelineListModel(this);
    m_timelineFeed = new ChatTimelineFeed(chatState(), taskState(), m_timeline, this);
    m_timelineFeed->setAgentId(sessionState()->selectedAgentId());

    connect(sessionState(), &SessionNavigationState::selectedAgentIdChanged, this, [this] {
        m_timelineFeed->setAgentId(sessionState()->selectedAgentId());
        publishTimelineSelection();
    });
    connect(sessionState(), &SessionNavigationState::selectedSessionIdByAgentChanged, this,
            &DashboardViewModel::publishTimelineSelection);
    connect(chatState(), &ChatRuntimeState::chatMessagesByAgentChanged, this,
            &DashboardViewModel::publishTimelineSelection);
    publishTimelineSelection();
}

QString DashboardViewModel::currentActiveSessionId() const
{
    return sessionState()->selectedSessionId(sessionState()->selectedAgentId());
}

int DashboardViewModel::currentMessageCount() const
{
    return int(chatState()->chatMessagesByAgent().value(sessionState()->selectedAgentId()).size());
}

void DashboardViewModel::publishTimelineSelection()
{
    if (const QString sessionId = currentActiveSessionId(); sessionId != m_lastActiveSessionId) {
        m_lastActiveSessionId = sessionId;
        Q_EMIT currentActiveSessionIdChanged();
    }
    if (const int count = currentMessageCount(); count != m_lastMessageCount) {
        m_lastMessageCount = count;
        Q_EMIT currentMessageCountChanged();
    }
}
