/*
 * Connects the chat page's timeline to the session and chat state and publishes the figures that
 * go with it: the open chat's id, its message count and how many earlier messages are hidden.
 * Signals from either state end in publishTimelineSelection, which passes the tail limit to the
 * feed and then announces the figures that changed. The limit is remembered per chat, and
 * loadEarlierMessages raises it. setUpTimeline must run first, since it creates the model and feed
 * that the other methods use.
 */
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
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
    m_timelineFeed->setTailLimit(currentHistoryTailLimit());
    m_timelineFeed->setAgentId(sessionState()->selectedAgentId());

    connect(sessionState(), &SessionNavigationState::selectedAgentIdChanged, this, [this] {
        // The new chat's tail first, so that it is built once.
        m_timelineFeed->setTailLimit(currentHistoryTailLimit());
        m_timelineFeed->setAgentId(sessionState()->selectedAgentId());
        publishTimelineSelection();
    });
    connect(sessionState(), &SessionNavigationState::selectedSessionIdByAgentChanged, this,
            &DashboardViewModel::publishTimelineSelection);
    connect(chatState(), &ChatRuntimeState::chatMessagesByAgentChanged, this,
            &DashboardViewModel::publishTimelineSelection);
    // Publishes once by hand, because the connections above only report later changes.
    publishTimelineSelection();

    // The folder depends on the agent, on its selected chat and on that chat's metadata, so a
    // change to any of the three resolves it again.
    for (const auto signal : {&SessionNavigationState::selectedAgentIdChanged,
                              &SessionNavigationState::selectedSessionIdByAgentChanged,
                              &SessionNavigationState::sessionsByAgentChanged})
        connect(sessionState(), signal, this, &DashboardViewModel::followTimelineWorkspaceRoot);
    followTimelineWorkspaceRoot();
}

// File names in replies resolve against the chat's project folder, or the
// agent's workspace when the chat belongs to no project.
void DashboardViewModel::followTimelineWorkspaceRoot()
{
    const auto metadata = sessionState()->selectedSessionMetadata();
    if (metadata && metadata->projectRoot && !metadata->projectRoot->isEmpty()) {
        m_timeline->setWorkspaceRootPath(metadata->projectRoot);
        return;
    }
    const QString workspace = AgentWorkspaceLocator::effective(sessionState()->selectedAgentId());
    m_timeline->setWorkspaceRootPath(workspace.isEmpty() ? std::nullopt : std::optional(workspace));
}

QString DashboardViewModel::currentActiveSessionId() const
{
    return sessionState()->selectedSessionId(sessionState()->selectedAgentId());
}

// An agent without an entry yields an empty list and so counts as 0.
int DashboardViewModel::currentMessageCount() const
{
    return int(chatState()->chatMessagesByAgent().value(sessionState()->selectedAgentId()).size());
}

// Without an open chat every message shows.
std::optional<qsizetype> DashboardViewModel::currentHistoryTailLimit() const
{
    const QString sessionId = currentActiveSessionId();
    if (sessionId.isEmpty())
        return std::nullopt;
    return m_historyTailLimitBySession.value(sessionId, defaultHistoryTailLimit);
}

// With a limit of 50, a chat of 120 messages hides 70. One of 30 would give -20, which is raised
// to 0.
int DashboardViewModel::hiddenEarlierCount() const
{
    const std::optional<qsizetype> limit = currentHistoryTailLimit();
    if (!limit)
        return 0;
    return int(std::max<qsizetype>(0, currentMessageCount() - *limit));
}

void DashboardViewModel::loadEarlierMessages()
{
    const QString sessionId = currentActiveSessionId();
    if (sessionId.isEmpty())
        return;
    // A chat without an entry starts from the default, so the first call stores the default plus
    // one step. Being keyed by chat, the raised limit survives switching away and back.
    m_historyTailLimitBySession.insert(
        sessionId, m_historyTailLimitBySession.value(sessionId, defaultHistoryTailLimit) + historyTailLimitStep);
    publishTimelineSelection();
}

// The feed gets its limit before any signal goes out. Each figure is stored before its signal is
// emitted, so a listener that leads back here does not trigger the same signal again.
void DashboardViewModel::publishTimelineSelection()
{
    m_timelineFeed->setTailLimit(currentHistoryTailLimit());
    if (const QString sessionId = currentActiveSessionId(); sessionId != m_lastActiveSessionId) {
        m_lastActiveSessionId = sessionId;
        Q_EMIT currentActiveSessionIdChanged();
    }
    if (const int count = currentMessageCount(); count != m_lastMessageCount) {
        m_lastMessageCount = count;
        Q_EMIT currentMessageCountChanged();
    }
    if (const int hidden = hiddenEarlierCount(); hidden != m_lastHiddenEarlierCount) {
        m_lastHiddenEarlierCount = hidden;
        Q_EMIT hiddenEarlierCountChanged();
    }
}
