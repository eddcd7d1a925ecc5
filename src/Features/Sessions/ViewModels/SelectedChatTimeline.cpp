/*
 * Points a message feed at the selected agent and decides how many of its newest messages become
 * rows. Changes of selection or of messages lead to publishSelection, which hands the feed its
 * limit and then emits signals only for values that differ from those last announced. Limits are
 * kept per session id, so returning to a chat keeps the messages already asked for. A second path,
 * followWorkspaceRoot, keeps the folder for file names in step with the selected session.
 */
#include "Features/Sessions/ViewModels/SelectedChatTimeline.h"

#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/ChatTimelineFeed.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"

#include <algorithm>

SelectedChatTimeline::SelectedChatTimeline(SessionNavigationState *navigation, ChatRuntimeState *chat,
                                           TaskActivityState *tasks,
                                           std::function<QString(const QString &agentId)> agentWorkspace,
                                           QObject *parent)
    : ChatTimelineSource(parent)
    , m_navigation(navigation)
    , m_chat(chat)
    , m_agentWorkspace(std::move(agentWorkspace))
    , m_timeline(new ChatTimelineListModel(this))
    , m_feed(new ChatTimelineFeed(chat, tasks, m_timeline, this))
{
    m_feed->setTailLimit(currentHistoryTailLimit());
    m_feed->setAgentId(navigation->selectedAgentId());

    connect(navigation, &SessionNavigationState::selectedAgentIdChanged, this, [this] {
        // The new chat's tail first, so that it is built once.
        m_feed->setTailLimit(currentHistoryTailLimit());
        m_feed->setAgentId(m_navigation->selectedAgentId());
        publishSelection();
    });
    connect(navigation, &SessionNavigationState::selectedSessionIdByAgentChanged, this,
            &SelectedChatTimeline::publishSelection);
    connect(chat, &ChatRuntimeState::chatMessagesByAgentChanged, this, &SelectedChatTimeline::publishSelection);
    // Fills the remembered values from the present state, which later changes are compared with.
    publishSelection();

    // The root depends on the selected session and on its metadata, so a change of the sessions
    // themselves counts as much as a change of selection.
    for (const auto signal : {&SessionNavigationState::selectedAgentIdChanged,
                              &SessionNavigationState::selectedSessionIdByAgentChanged,
                              &SessionNavigationState::sessionsByAgentChanged})
        connect(navigation, signal, this, &SelectedChatTimeline::followWorkspaceRoot);
    followWorkspaceRoot();
}

// File names in replies resolve against the chat's project folder, or the
// agent's workspace when the chat belongs to no project.
void SelectedChatTimeline::followWorkspaceRoot()
{
    const auto metadata = m_navigation->selectedSessionMetadata();
    // An empty project root is treated like a missing one and falls through to the workspace.
    if (metadata && metadata->projectRoot && !metadata->projectRoot->isEmpty()) {
        m_timeline->setWorkspaceRootPath(metadata->projectRoot);
        return;
    }
    const QString workspace = m_agentWorkspace(m_navigation->selectedAgentId());
    m_timeline->setWorkspaceRootPath(workspace.isEmpty() ? std::nullopt : std::optional(workspace));
}

QString SelectedChatTimeline::currentActiveSessionId() const
{
    return m_navigation->selectedSessionId(m_navigation->selectedAgentId());
}

int SelectedChatTimeline::currentMessageCount() const
{
    // Counts all the agent's messages, including those the limit hides; an agent without an entry
    // gives 0.
    return int(m_chat->chatMessagesByAgent().value(m_navigation->selectedAgentId()).size());
}

// Without an open chat every message shows.
std::optional<qsizetype> SelectedChatTimeline::currentHistoryTailLimit() const
{
    const QString sessionId = currentActiveSessionId();
    if (sessionId.isEmpty())
        return std::nullopt;
    // A chat whose earlier messages were never asked for has no entry and gets the default.
    return m_historyTailLimitBySession.value(sessionId, defaultHistoryTailLimit);
}

int SelectedChatTimeline::hiddenEarlierCount() const
{
    const std::optional<qsizetype> limit = currentHistoryTailLimit();
    if (!limit)
        return 0;
    // With 45 messages and a limit of 30, 15 are hidden; with 12 the difference is -18, which
    // becomes 0.
    return int(std::max<qsizetype>(0, currentMessageCount() - *limit));
}

void SelectedChatTimeline::loadEarlierMessages()
{
    const QString sessionId = currentActiveSessionId();
    if (sessionId.isEmpty())
        return;
    // The first request raises the limit from 30 to 130, the next to 230. It may pass the number
    // of messages, since hiddenEarlierCount stops at 0.
    m_historyTailLimitBySession.insert(
        sessionId, m_historyTailLimitBySession.value(sessionId, defaultHistoryTailLimit) + historyTailLimitStep);
    publishSelection();
}

void SelectedChatTimeline::publishSelection()
{
    // The feed gets the limit before any signal, so a listener does not meet rows cut to the old
    // one.
    m_feed->setTailLimit(currentHistoryTailLimit());
    // The remembered value is replaced before the signal, so a slot that leads back here does not
    // announce the same change twice.
    if (const QString sessionId = currentActiveSessionId(); sessionId != m_lastActiveSessionId) {
        m_lastActiveSessionId = sessionId;
        Q_EMIT currentActiveSessionIdChanged();
    }
    if (const int count = currentMessageCount(); count != m_lastMessageCount) {
        m_lastMessageCount = count;
        Q_EMIT currentMessageCountChanged();
    }
    // This follows from both session and message count: in a chat at its limit of 30, message 31
    // moves it from 0 to 1.
    if (const int hidden = hiddenEarlierCount(); hidden != m_lastHiddenEarlierCount) {
        m_lastHiddenEarlierCount = hidden;
        Q_EMIT hiddenEarlierCountChanged();
    }
}
