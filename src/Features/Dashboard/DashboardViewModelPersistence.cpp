// Moving conversations between memory and the chat session files.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Services/ChatSessionFilePort.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/SessionPersistence/SessionConversation.h"
#include "Features/Sessions/State/SessionNavigationState.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <algorithm>

QList<ChatMessage> DashboardViewModel::stripStaleLoadingEntries(const QList<ChatMessage> &messages)
{
    const auto isStale = [](const ChatMessage &message) {
        const bool replying = message.taskStatus == ChatMessage::TaskStatus::loading
                              || message.taskStatus == ChatMessage::TaskStatus::background;
        return replying && message.content.isEmpty();
    };
    // Usually nothing goes: the chat keeps sharing the store's list instead of a copy.
    if (std::none_of(messages.cbegin(), messages.cend(), isStale))
        return messages;
    QList<ChatMessage> kept;
    kept.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        if (!isStale(message))
            kept.append(message);
    }
    return kept;
}

bool DashboardViewModel::isLoading(const QUuid &sessionId) const
{
    return chatState()->loadingSessionIds().contains(sessionId);
}

void DashboardViewModel::persistChangedSessions(const QHash<QString, QList<ChatMessage>> &messagesByAgent)
{
    for (auto it = messagesByAgent.cbegin(); it != messagesByAgent.cend(); ++it) {
        const QString &agentId = it.key();
        if (it->isEmpty())
            continue;
        const QUuid sessionId = activeSessionIdForSave(agentId, *it);
        // Its stored conversation is still being read: saving now would write it back without its history.
        if (isLoading(sessionId))
            continue;

        const std::optional<ChatSession> stored = chatSessionStore()->loadSession(sessionId);
        ChatSession session = stored ? *stored : newSessionRecord(sessionId, agentId, activeProjectIdForAgent(agentId));
        const QList<ChatMessage> live = stripStaleLoadingEntries(*it);
        if (stored && !stored->title.isEmpty()
            && SessionConversation::isUnchanged(stripStaleLoadingEntries(stored->messages), live))
            continue;

        session.messages = live;
        session.updatedAt = QDateTime::currentDateTimeUtc();
        if (const auto projectId = activeProjectIdForAgent(agentId)) {
            const ProjectsById projects = sessionState()->projectsById();
            if (const auto project = projects.constFind(*projectId); project != projects.cend()) {
                session.projectId = project->id;
                session.projectRoot = project->rootPath;
                session.projectDisplayName = project->displayName;
            }
        }
        if (session.title == ChatSession::defaultTitle())
            session.title = ChatSession::deriveTitle(live, derivedTitleLength);
        chatSessionStore()->saveSessionDebounced(session, m_timings.sessionSaveDelaySeconds);
    }
    rebuildSessionsMirror();
}

void DashboardViewModel::persistInactiveSessions(const QHash<QUuid, QList<ChatMessage>> &messagesBySession)
{
    for (auto it = messagesBySession.cbegin(); it != messagesBySession.cend(); ++it) {
        if (it->isEmpty() || isLoading(it.key()))
            continue;
        std::optional<ChatSession> stored = chatSessionStore()->loadSession(it.key());
        if (!stored)
            continue;
        const QList<ChatMessage> live = stripStaleLoadingEntries(*it);
        if (SessionConversation::isUnchanged(stored->messages, live))
            continue;
        stored->messages = live;
        stored->updatedAt = QDateTime::currentDateTimeUtc();
        if (stored->title == ChatSession::defaultTitle())
            stored->title = ChatSession::deriveTitle(live, derivedTitleLength);
        chatSessionStore()->saveSessionDebounced(*stored, m_timings.sessionSaveDelaySeconds);
    }
}

void DashboardViewModel::restoreActiveSessionsFromStore()
{
    const QString selectedAgent = selectedAgentId();
    const SessionsByAgent sessions = sessionState()->sessionsByAgent();
    SelectedSessionIdByAgent selection = sessionState()->selectedSessionIdByAgent();
    for (auto it = sessions.cbegin(); it != sessions.cend(); ++it) {
        if (it->isEmpty())
            continue;
        // A chat without messages (a scheduled job's, made when the job was)
        // would show as an empty new chat while a message goes into it: the
        // newest chat with a conversation opens instead, when there is one.
        const auto withMessages = std::find_if(it->cbegin(), it->cend(),
                                               [](const ChatSessionMetadata &chat) { return chat.messageCount > 0; });
        const QUuid first = withMessages != it->cend() ? withMessages->id : it->first().id;
        selection.insert(it.key(), first);
        if (it.key() != selectedAgent)
            continue;
        if (const auto stored = chatSessionStore()->loadSession(first)) {
            const QList<ChatMessage> messages = stripStaleLoadingEntries(stored->messages);
            setLiveConversation(it.key(), messages);
            reconcileGatewayTranscriptIfNeeded(it.key(), first, messages);
        }
    }
    sessionState()->setSelectedSessionIdByAgent(selection);
}

// Runs once: at once when the store has its index, else on the indexChanged
// that brings it. Every later index change rebuilds the lists.
void DashboardViewModel::restoreSessionsOnceIndexed()
{
    ChatSessionStore *store = chatSessionStore();
    if (!store->isIndexLoaded()) {
        connect(store, &ChatSessionStore::indexChanged, this, &DashboardViewModel::restoreSessionsOnceIndexed,
                Qt::SingleShotConnection);
        return;
    }
    rebuildSessionsMirror();
    // Putting a stored chat back on screen is no edit to save.
    const bool hadUnsavedChange = m_activeConversationDebounce->isActive();
    restoreActiveSessionsFromStore();
    if (!hadUnsavedChange)
        m_activeConversationDebounce->stop();
    connect(store, &ChatSessionStore::indexChanged, this, &DashboardViewModel::rebuildSessionsMirror,
            Qt::QueuedConnection);
    m_sessionsRestored = true;
    Q_EMIT sessionsRestoredChanged();
    // Recovered replies go into the chats just restored.
    m_chatViewModel->recoverInFlightRunsOnLaunch();
}

void DashboardViewModel::ensureMessagesLoaded(const QString &agentId)
{
    if (chatState()->chatMessagesByAgent().contains(agentId))
        return;
    const auto sessionId = selectedSessionId(agentId);
    if (!sessionId)
        return;
    if (const auto cached = chatSessionStore()->cachedSession(*sessionId)) {
        const QList<ChatMessage> messages = stripStaleLoadingEntries(cached->messages);
        setLiveConversation(agentId, messages);
        reconcileGatewayTranscriptIfNeeded(agentId, *sessionId, messages);
        return;
    }
    QSet<QUuid> loading = chatState()->loadingSessionIds();
    loading.insert(*sessionId);
    chatState()->setLoadingSessionIds(loading);
    loadOnDemand(agentId, *sessionId);
}

QCoro::Task<> DashboardViewModel::loadOnDemand(QString agentId, QUuid sessionId)
{
    QPointer<DashboardViewModel> self(this);
    const std::optional<ChatSession> loaded = co_await chatSessionStore()->loadSessionAsync(sessionId);
    if (!self)
        co_return;
    if (loaded && selectedAgentId() == agentId && selectedSessionId(agentId) == sessionId) {
        const QList<ChatMessage> messages = stripStaleLoadingEntries(loaded->messages);
        setLiveConversation(agentId, messages);
        reconcileGatewayTranscriptIfNeeded(agentId, sessionId, messages);
    }
    removeLoadingMark(sessionId);
}

void DashboardViewModel::removeLoadingMark(const QUuid &sessionId)
{
    QSet<QUuid> loading = chatState()->loadingSessionIds();
    if (loading.remove(sessionId))
        chatState()->setLoadingSessionIds(loading);
}

// Messages added while the stored conversation was being read (a turn sent
// meanwhile) stay, after the stored ones.
void DashboardViewModel::setLiveConversation(const QString &agentId, const QList<ChatMessage> &messages)
{
    QList<ChatMessage> merged = messages;
    if (isLoading(selectedSessionId(agentId).value_or(QUuid()))) {
        for (const ChatMessage &message : chatState()->messages(agentId)) {
            if (ChatMessage::indexOf(merged, message.id) < 0)
                merged.append(message);
        }
    }
    chatState()->setMessages(agentId, merged);
}

QCoro::Task<> DashboardViewModel::reconcileGatewayTranscriptIfNeeded(QString agentId, QUuid sessionId,
                                                                     QList<ChatMessage> messages)
{
    const QList<ChatTranscriptTurn> turns = ChatSessionKeys::transcriptLocalTurns(messages);
    const bool hasUserTurn = std::any_of(turns.cbegin(), turns.cend(),
                                         [](const ChatTranscriptTurn &turn) { return turn.role == QLatin1String("user"); });
    if (!hasUserTurn)
        co_return;
    QPointer<DashboardViewModel> self(this);
    const QString sessionKey = m_chatViewModel->sessionKeyForAgent(agentId, sessionId);
    const std::optional<QString> known = chatSessionStore()->gatewaySessionId(sessionId);
    auto checking = m_sessionFiles->prepareTranscriptForSend(sessionKey, turns, known);
    const std::optional<QString> gatewaySessionId = co_await std::move(checking);
    if (self && gatewaySessionId)
        chatSessionStore()->recordGatewaySessionId(*gatewaySessionId, sessionId);
}
