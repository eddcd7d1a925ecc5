// Which chat of each agent is active: switching, creating, choosing the next
// chat, and saving the active one when the user leaves it.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Services/ChatSessionFilePort.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/SessionPersistence/ChatSessionPersistence.h"
#include "Features/Sessions/SessionPersistence/SessionConversation.h"
#include "Features/Sessions/SessionPersistence/SessionsMirror.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Platform/PhaseLog.h"

namespace {

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Converts nanoseconds to milliseconds with one decimal, so 1540000 ns is logged as "1.5". The
// timer must have been started.
LogField elapsed(const QElapsedTimer &started)
{
    return {QStringLiteral("switch_ms"), QString::number(double(started.nsecsElapsed()) / 1e6, 'f', 1)};
}

} // namespace

QList<ChatMessage> DashboardViewModel::chatMessages() const
{
    return chatState()->messages(selectedAgentId());
}

// Pending chats are looked up first, so a new chat that the store's index does not hold yet is
// still found. If an id is in both places, the pending entry wins.
std::optional<ChatSessionMetadata> DashboardViewModel::sessionMetadata(const QUuid &sessionId) const
{
    for (const ChatSessionMetadata &pending : m_pendingSessionMetadataByAgent) {
        if (pending.id == sessionId)
            return pending;
    }
    for (const ChatSessionMetadata &entry : chatSessionStore()->index()) {
        if (entry.id == sessionId)
            return entry;
    }
    return std::nullopt;
}

std::optional<QString> DashboardViewModel::activeProjectIdForAgent(const QString &agentId) const
{
    return ChatSessionKeys::activeProjectId(*this, *m_sessionFiles, agentId);
}

// The pending map is both input and result: what the mirror returns replaces it, so entries may
// only be added to the map before this call, not kept aside across it.
void DashboardViewModel::rebuildSessionsMirror()
{
    m_pendingSessionMetadataByAgent = SessionsMirror::rebuildSessionsMirror(
        chatSessionStore()->index(), m_pendingSessionMetadataByAgent, *sessionState());
}

// Edits a copy of the whole map and sets it back in one go. Passing no id removes the agent's
// entry, which leaves that agent without an open chat.
void DashboardViewModel::selectSession(const QString &agentId, const std::optional<QUuid> &sessionId)
{
    SelectedSessionIdByAgent selection = sessionState()->selectedSessionIdByAgent();
    if (sessionId)
        selection.insert(agentId, *sessionId);
    else
        selection.remove(agentId);
    sessionState()->setSelectedSessionIdByAgent(selection);
}

bool DashboardViewModel::hasInflightTask(const QUuid &sessionId) const
{
    return !taskState()->runIds(sessionId).isEmpty();
}

void DashboardViewModel::cancelTasks(const QUuid &sessionId)
{
    for (const QUuid &messageId : taskState()->runIds(sessionId))
        m_chatViewModel->cancelChat(messageId);
}

// Messages in view are kept per agent, so the next chat overwrites them. While a run is still
// going, they are set aside under the chat's own id. This reads the agent's current selection and
// so must run before selectSession. If the agent has no list at all, an older stash for the chat
// is dropped rather than left to stand for it.
void DashboardViewModel::stashIfInflight(const QString &agentId)
{
    const auto previous = selectedSessionId(agentId);
    if (!previous || !hasInflightTask(*previous))
        return;
    if (chatState()->chatMessagesByAgent().contains(agentId))
        chatState()->setInactiveSessionMessages(*previous, chatState()->messages(agentId));
    else
        chatState()->removeInactiveSession(*previous);
}

void DashboardViewModel::switchSession(const QUuid &sessionId)
{
    SessionIdSet unread = sessionState()->unreadSessionIds();
    // The removal reports whether the id was there, so the state is only written when the chat
    // really was unread.
    if (unread.remove(sessionId))
        sessionState()->setUnreadSessionIds(unread);
    QElapsedTimer started;
    started.start();

    const QString agentId = selectedAgentId();
    const auto previous = selectedSessionId(agentId);
    // Done before the same-chat check below, so picking the open chat again still brings its
    // project back as the active one.
    if (const auto metadata = sessionMetadata(sessionId))
        m_activeProjectIdByAgent.insert(agentId, metadata->projectId);
    ChatSessionPersistence::switchLog().info(
        QStringLiteral("switch_session_start"),
        {{QStringLiteral("agent"), agentId},
         {QStringLiteral("session"), idText(sessionId)},
         {QStringLiteral("previous_session"), previous ? idText(*previous) : QStringLiteral("none")}});
    // An agent without a selection never compares equal to an id, so its first chat always goes
    // through the full switch.
    if (previous == sessionId) {
        ChatSessionPersistence::switchLog().info(QStringLiteral("switch_session_skipped"),
                                                 {{QStringLiteral("reason"), QStringLiteral("same_session")},
                                                  {QStringLiteral("agent"), agentId},
                                                  {QStringLiteral("session"), idText(sessionId)},
                                                  elapsed(started)});
        return;
    }

    // These three steps find the chat being left through the agent's selection, so they must come
    // before selectSession. After it they would act on the chat being opened.
    stashIfInflight(agentId);
    m_persistence->flushActiveSession(agentId);
    discardEmptyPendingSessionIfNeeded(agentId);
    selectSession(agentId, sessionId);

    m_persistence->openSession(agentId, sessionId, started);
    rebuildSessionsMirror();
    m_chatViewModel->recomputeIsSendingMessage();
}

// An empty agent id falls back to the agent in the chat's metadata, and then to "main". The agent
// must be selected before the final call, because the shorter overload works on whichever agent is
// selected.
void DashboardViewModel::switchSession(const QUuid &sessionId, const QString &agentId)
{
    const auto metadata = sessionMetadata(sessionId);
    QString agent = agentId;
    if (agent.isEmpty())
        agent = metadata && !metadata->agentId.isEmpty() ? metadata->agentId : QStringLiteral("main");
    if (selectedAgentId() != agent)
        setSelectedAgentId(agent);
    if (metadata)
        m_activeProjectIdByAgent.insert(agent, metadata->projectId);
    switchSession(sessionId);
}

// Only chats in the store's index are matched, so the id of a chat that is merely pending does
// nothing here. The agent comes from the index entry.
void DashboardViewModel::switchSessionGlobally(const QString &sessionId)
{
    const QUuid id = QUuid::fromString(sessionId);
    for (const ChatSessionMetadata &entry : chatSessionStore()->index()) {
        if (entry.id == id) {
            switchSession(id, entry.agentId);
            return;
        }
    }
}

// Forgets a new chat that was never used. All of these must hold: the selected chat is the agent's
// pending one, no messages are in view, and the store has nothing to load for it. The store is
// asked last, once the checks in memory have passed.
void DashboardViewModel::discardEmptyPendingSessionIfNeeded(const QString &agentId)
{
    const auto sessionId = selectedSessionId(agentId);
    const auto pending = m_pendingSessionMetadataByAgent.constFind(agentId);
    if (!sessionId || pending == m_pendingSessionMetadataByAgent.cend() || pending->id != *sessionId)
        return;
    if (!chatState()->messages(agentId).isEmpty())
        return;
    if (!chatSessionStore()->loadSession(*sessionId))
        m_pendingSessionMetadataByAgent.remove(agentId);
}

QUuid DashboardViewModel::createNewSession(const QString &agentId, const std::optional<QString> &projectId)
{
    // The other agent's chat is flushed while that agent is still selected. It needs no stash,
    // since its messages stay under its own agent id.
    if (selectedAgentId() != agentId) {
        m_persistence->flushActiveSession(selectedAgentId());
        setSelectedAgentId(agentId);
    }
    m_activeProjectIdByAgent.insert(agentId, projectId);
    // Both calls work on the chat that is open now, so they precede the new selection and the
    // emptied message list.
    stashIfInflight(agentId);
    m_persistence->flushActiveSession(agentId);

    const ChatSession session = m_persistence->newSessionRecord(QUuid::createUuid(), agentId, projectId);
    selectSession(agentId, session.id);
    chatState()->setMessages(agentId, {});
    // The map holds one pending chat per agent, so this replaces an earlier one. It has to happen
    // before the rebuild, which takes the pending map as input.
    m_pendingSessionMetadataByAgent.insert(agentId, ChatSessionMetadata::from(session));
    rebuildSessionsMirror();
    m_chatViewModel->recomputeIsSendingMessage();
    return session.id;
}

QString DashboardViewModel::createNewSessionForAgent(const QString &agentId)
{
    return idText(createNewSession(agentId.isEmpty() ? selectedAgentId() : agentId));
}

// Takes the first chat in the store's order whose project equals the given one. No project is a
// value of its own here: it matches only chats that belong to no project.
void DashboardViewModel::promoteNextSession(const QString &agentId, const std::optional<QString> &projectId)
{
    m_activeProjectIdByAgent.insert(agentId, projectId);
    std::optional<QUuid> next;
    for (const ChatSessionMetadata &entry : chatSessionStore()->sessions(agentId, false)) {
        if (entry.projectId == projectId) {
            next = entry.id;
            break;
        }
    }
    if (next) {
        selectSession(agentId, *next);
        if (const auto stored = chatSessionStore()->loadSession(*next))
            chatState()->setMessages(agentId, SessionConversation::stripStaleLoadingEntries(stored->messages));
    } else {
        // No chat of this project is left, so the agent gets a fresh id and an empty list instead
        // of being left without a selection.
        selectSession(agentId, QUuid::createUuid());
        chatState()->setMessages(agentId, {});
    }
    m_chatViewModel->recomputeIsSendingMessage();
}
