/*
 * Moves between chats: it opens, creates, forgets and replaces the selected chat of an agent,
 * keeping live messages, stored chats and sidebar lists in step. An agent has at most one selected
 * chat, whose messages sit under the agent id in the runtime state; a chat left with runs in
 * flight has its messages set aside under its own id. A chat just made is held as pending
 * metadata, which lookups read before the store's index. attachChat has to run before chats are
 * switched or restored, and restoreOnceIndexed then brings back the open chats.
 */
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"

#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatNotices.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Services/ChatSessionFilePort.h"
#include "Features/Sessions/Services/ChatSessionListActions.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/SessionPersistence/ActiveSession.h"
#include "Features/Sessions/SessionPersistence/ChatSessionPersistence.h"
#include "Features/Sessions/SessionPersistence/SessionConversation.h"
#include "Features/Sessions/SessionPersistence/SessionsMirror.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Platform/PhaseLog.h"

namespace {

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Milliseconds with one decimal, from the timer's nanoseconds: 12345678 ns is logged as "12.3".
LogField elapsed(const QElapsedTimer &started)
{
    return {QStringLiteral("switch_ms"), QString::number(double(started.nsecsElapsed()) / 1e6, 'f', 1)};
}

} // namespace

// `sessions` must not be null, as its store is read here. The file port finds chats through
// sessionMetadata, so it sees pending chats as well as indexed ones.
ChatSessionNavigator::ChatSessionNavigator(SessionNavigationViewModel *sessions,
                                           ChatSessionNavigatorOperations operations, QObject *parent)
    : ChatNavigation(parent)
    , m_sessions(sessions)
    , m_operations(std::move(operations))
    , m_files(std::make_unique<ChatSessionFilePort>(sessions->chatSessionStore(),
                                                    [this](const QUuid &id) { return sessionMetadata(id); }))
{
}

ChatSessionNavigator::~ChatSessionNavigator() = default;

void ChatSessionNavigator::attachChat(ChatViewModel *chat)
{
    // Set first: persistenceOperations asks chatState for the runtime state, which goes through
    // m_chat.
    m_chat = chat;
    m_persistence = new ChatSessionPersistence(persistenceOperations(), this);
    m_sessionList = new ChatSessionListActions(sessionListOperations(), this);
}

SessionNavigationState *ChatSessionNavigator::state() const
{
    return m_sessions->state();
}

ChatSessionStore *ChatSessionNavigator::store() const
{
    return m_sessions->chatSessionStore();
}

ChatRuntimeState *ChatSessionNavigator::chatState() const
{
    return m_chat->runtimeState();
}

TaskActivityState *ChatSessionNavigator::taskState() const
{
    return m_chat->taskState();
}

bool ChatSessionNavigator::consumeSuppressNextSessionSwitchBottomScroll()
{
    // Reading the flag clears it, so one request suppresses the scroll of one switch.
    return std::exchange(m_shouldSuppressNextSessionSwitchBottomScroll, false);
}


QList<ChatMessage> ChatSessionNavigator::chatMessages() const
{
    return chatState()->messages(selectedAgentId());
}

// Pending chats are searched before the index, so when an id is in both, the pending entry is the
// one returned.
std::optional<ChatSessionMetadata> ChatSessionNavigator::sessionMetadata(const QUuid &sessionId) const
{
    for (const ChatSessionMetadata &pending : m_pendingSessionMetadataByAgent) {
        if (pending.id == sessionId)
            return pending;
    }
    for (const ChatSessionMetadata &entry : store()->index()) {
        if (entry.id == sessionId)
            return entry;
    }
    return std::nullopt;
}

// The selected chat's own project wins, even when that is no project at all. The remembered
// project counts only when no chat is selected or the selected one has no metadata.
std::optional<QString> ChatSessionNavigator::openChatProjectId(const QString &agentId) const
{
    if (const auto active = selectedSessionId(agentId)) {
        if (const auto metadata = sessionMetadata(*active))
            return metadata->projectId;
    }
    return m_activeProjectIdByAgent.value(agentId);
}

void ChatSessionNavigator::rebuildSessionsMirror()
{
    // The batch spans the whole rebuild, and the pending chats are replaced by those the rebuild
    // hands back, so an entry it leaves out is gone from here too.
    const SessionNavigationState::ChangeBatch batch(*state());
    m_pendingSessionMetadataByAgent = SessionsMirror::rebuildSessionsMirror(
        store()->indexViews(), m_pendingSessionMetadataByAgent, *state());
}

// Without an id the agent's entry is removed rather than set to a null id, so selectedSessionId
// reports no chat.
void ChatSessionNavigator::selectSession(const QString &agentId, const std::optional<QUuid> &sessionId)
{
    SelectedSessionIdByAgent selection = state()->selectedSessionIdByAgent();
    if (sessionId)
        selection.insert(agentId, *sessionId);
    else
        selection.remove(agentId);
    state()->setSelectedSessionIdByAgent(selection);
}

bool ChatSessionNavigator::hasInflightTask(const QUuid &sessionId) const
{
    return !taskState()->runIds(sessionId).isEmpty();
}

void ChatSessionNavigator::cancelTasks(const QUuid &sessionId)
{
    for (const QUuid &messageId : taskState()->runIds(sessionId))
        m_chat->cancelChat(messageId);
}

// Sets the selected chat's messages aside under its own id while it has runs in flight. It must
// run before the selection or the agent's messages change, because it reads both.
void ChatSessionNavigator::stashIfInflight(const QString &agentId)
{
    const auto previous = selectedSessionId(agentId);
    if (!previous || !hasInflightTask(*previous))
        return;
    if (chatState()->chatMessagesByAgent().contains(agentId))
        chatState()->setInactiveSessionMessages(*previous, chatState()->messages(agentId));
    else
        chatState()->removeInactiveSession(*previous);
}

void ChatSessionNavigator::switchSession(const QUuid &sessionId)
{
    // Done before the check for the same chat, so picking the chat already open still clears its
    // unread mark.
    SessionIdSet unread = state()->unreadSessionIds();
    if (unread.remove(sessionId))
        state()->setUnreadSessionIds(unread);
    QElapsedTimer started;
    started.start();

    const QString agentId = selectedAgentId();
    const auto previous = selectedSessionId(agentId);
    // A chat without metadata leaves the agent's remembered project as it was.
    if (const auto metadata = sessionMetadata(sessionId))
        m_activeProjectIdByAgent.insert(agentId, metadata->projectId);
    ChatSessionPersistence::switchLog().info(
        QStringLiteral("switch_session_start"),
        {{QStringLiteral("agent"), agentId},
         {QStringLiteral("session"), idText(sessionId)},
         {QStringLiteral("previous_session"), previous ? idText(*previous) : QStringLiteral("none")}});
    // With no chat selected `previous` is empty and equals no id, so the switch goes on.
    if (previous == sessionId) {
        ChatSessionPersistence::switchLog().info(QStringLiteral("switch_session_skipped"),
                                                 {{QStringLiteral("reason"), QStringLiteral("same_session")},
                                                  {QStringLiteral("agent"), agentId},
                                                  {QStringLiteral("session"), idText(sessionId)},
                                                  elapsed(started)});
        return;
    }

    // These three steps work on the chat being left and find it through the selection, so they
    // come before selectSession. The flush goes ahead of the discard, which asks the store whether
    // the chat was saved.
    stashIfInflight(agentId);
    m_persistence->flushActiveSession(agentId);
    discardEmptyPendingSessionIfNeeded(agentId);
    selectSession(agentId, sessionId);

    // The running timer goes along, so a time read from it there counts from the start of the
    // switch.
    m_persistence->openSession(agentId, sessionId, started);
    rebuildSessionsMirror();
    m_chat->recomputeIsSendingMessage();
}

void ChatSessionNavigator::switchSession(const QUuid &sessionId, const QString &agentId)
{
    const auto metadata = sessionMetadata(sessionId);
    QString agent = agentId;
    // An empty agent id means the chat's own agent, or "main" when the chat is unknown or names
    // none.
    if (agent.isEmpty())
        agent = metadata && !metadata->agentId.isEmpty() ? metadata->agentId : QStringLiteral("main");
    // The agent is selected first, because the other overload works on whichever agent is
    // selected.
    if (selectedAgentId() != agent)
        setSelectedAgentId(agent);
    if (metadata)
        m_activeProjectIdByAgent.insert(agent, metadata->projectId);
    switchSession(sessionId);
}

// Opens a chat from its id text alone, taking the agent from the index. An id the index lacks does
// nothing, and that includes a chat that is only pending.
void ChatSessionNavigator::switchSessionGlobally(const QString &sessionId)
{
    const QUuid id = QUuid::fromString(sessionId);
    for (const ChatSessionMetadata &entry : store()->index()) {
        if (entry.id == id) {
            switchSession(id, entry.agentId);
            return;
        }
    }
}

// Forgets the agent's pending chat if it is the selected one, has no messages and was not stored,
// so that leaving an unused new chat does not keep it in the lists.
void ChatSessionNavigator::discardEmptyPendingSessionIfNeeded(const QString &agentId)
{
    const auto sessionId = selectedSessionId(agentId);
    const auto pending = m_pendingSessionMetadataByAgent.constFind(agentId);
    if (!sessionId || pending == m_pendingSessionMetadataByAgent.cend() || pending->id != *sessionId)
        return;
    if (!chatState()->messages(agentId).isEmpty())
        return;
    // The store is asked last, so a chat is loaded only when the cheaper checks have passed.
    if (!store()->loadSession(*sessionId))
        m_pendingSessionMetadataByAgent.remove(agentId);
}

// Makes an empty chat and selects it. When the agent changes, the chat of the agent being left is
// flushed first, then that of `agentId` is stashed and flushed before its selection and messages
// are replaced.
QUuid ChatSessionNavigator::createNewSession(const QString &agentId, const std::optional<QString> &projectId)
{
    if (selectedAgentId() != agentId) {
        m_persistence->flushActiveSession(selectedAgentId());
        setSelectedAgentId(agentId);
    }
    m_activeProjectIdByAgent.insert(agentId, projectId);
    stashIfInflight(agentId);
    m_persistence->flushActiveSession(agentId);

    const ChatSession session = m_persistence->newSessionRecord(QUuid::createUuid(), agentId, projectId);
    selectSession(agentId, session.id);
    chatState()->setMessages(agentId, {});
    // An agent has one pending entry, so this replaces an earlier one. The rebuild below needs it
    // in place to know of the new chat.
    m_pendingSessionMetadataByAgent.insert(agentId, ChatSessionMetadata::from(session));
    rebuildSessionsMirror();
    m_chat->recomputeIsSendingMessage();
    return session.id;
}

// Selects the agent's first chat, in the store's order, with exactly this project; no project
// matches only chats without one. It does not rebuild the lists, so a caller that needs them fresh
// does that itself.
void ChatSessionNavigator::promoteNextSession(const QString &agentId, const std::optional<QString> &projectId)
{
    m_activeProjectIdByAgent.insert(agentId, projectId);
    std::optional<QUuid> next;
    for (const ChatSessionMetadata &entry : store()->sessions(agentId, false)) {
        if (entry.projectId == projectId) {
            next = entry.id;
            break;
        }
    }
    if (next) {
        selectSession(agentId, *next);
        if (const auto stored = store()->loadSession(*next))
            chatState()->setMessages(agentId, SessionConversation::stripStaleLoadingEntries(stored->messages));
    } else {
        // With no chat to take over, the agent gets a fresh id and an empty conversation, with no
        // pending entry made for it.
        selectSession(agentId, QUuid::createUuid());
        chatState()->setMessages(agentId, {});
    }
    m_chat->recomputeIsSendingMessage();
}

// Cancels the runs of these chats and drops their set-aside messages. The loading ids are changed
// in a copy and written back once, after the loop.
void ChatSessionNavigator::dropConversations(const QSet<QUuid> &sessionIds)
{
    QSet<QUuid> loading = chatState()->loadingSessionIds();
    for (const QUuid &sessionId : sessionIds) {
        cancelTasks(sessionId);
        chatState()->removeInactiveSession(sessionId);
        loading.remove(sessionId);
    }
    chatState()->setLoadingSessionIds(loading);
}

void ChatSessionNavigator::forgetProjectChats(const QString &projectId, const QString &agentId)
{
    // The ids are gathered before deleteSessions, while the index can still name the chats.
    QSet<QUuid> removed;
    for (const ChatSessionMetadata &entry : store()->index()) {
        if (entry.agentId == agentId && entry.projectId == projectId)
            removed.insert(entry.id);
    }
    const auto pending = m_pendingSessionMetadataByAgent.constFind(agentId);
    if (pending != m_pendingSessionMetadataByAgent.cend() && pending->projectId == projectId) {
        // The id is read before the entry is removed, as the removal ends the iterator.
        removed.insert(pending->id);
        m_pendingSessionMetadataByAgent.remove(agentId);
    }
    const auto selected = selectedSessionId(agentId);
    const bool selectedRemoved = selected && removed.contains(*selected);

    dropConversations(removed);
    for (const QUuid &sessionId : removed) {
        // The key has to match letter for letter, hence the lower case: agent "Main" and project
        // "P1" give "agent:main:project:p1:" and then the chat's id.
        const QString key = QStringLiteral("agent:%1:project:%2:%3")
                                .arg(agentId, projectId, sessionId.toString(QUuid::WithoutBraces))
                                .toLower();
        m_operations.composer->appliedSessionModels.remove(key);
    }
    store()->deleteSessions(agentId, projectId);
    if (m_activeProjectIdByAgent.value(agentId) == projectId)
        m_activeProjectIdByAgent.remove(agentId);
    if (selectedRemoved) {
        // The selection and messages are cleared before promotion, so nothing of the removed chat
        // stays on show if the next one cannot be loaded. The next chat is one without a project,
        // since this project is going away.
        selectSession(agentId, std::nullopt);
        chatState()->setMessages(agentId, {});
        m_shouldSuppressNextSessionSwitchBottomScroll = true;
        promoteNextSession(agentId, std::nullopt);
    }
    m_chat->recomputeIsSendingMessage();
}

// Clears what the app holds in memory for an agent. Ids come from both the sidebar lists and the
// index, and the set joins those found in both; they are gathered before either is changed.
void ChatSessionNavigator::removeDeletedAgentState(const QString &agentId)
{
    QSet<QUuid> sessions;
    for (const ChatSessionMetadata &entry : state()->sessionsByAgent().value(agentId))
        sessions.insert(entry.id);
    for (const ChatSessionMetadata &entry : store()->index()) {
        if (entry.agentId == agentId)
            sessions.insert(entry.id);
    }
    dropConversations(sessions);

    QHash<QString, QList<ChatMessage>> live = chatState()->chatMessagesByAgent();
    // The messages are written back only if the agent had some, which spares a needless change.
    if (live.remove(agentId))
        chatState()->setChatMessagesByAgent(live);
    selectSession(agentId, std::nullopt);
    m_pendingSessionMetadataByAgent.remove(agentId);
    SessionsByAgent lists = state()->sessionsByAgent();
    lists.remove(agentId);
    state()->setSessionsByAgent(lists);
    // The selection moves to "main" only if the deleted agent was the one selected; otherwise the
    // page stays as it is.
    if (selectedAgentId() == agentId) {
        setSelectedAgentId(QStringLiteral("main"));
        m_operations.showChatPage();
    }

    store()->loadIndex();
    rebuildSessionsMirror();
    // The rebuild works from the store's index and may bring the agent's list back, so it is taken
    // out a second time.
    lists = state()->sessionsByAgent();
    lists.remove(agentId);
    state()->setSessionsByAgent(lists);
    m_chat->recomputeIsSendingMessage();
}


ChatSessionPersistenceOperations ChatSessionNavigator::persistenceOperations()
{
    // The callbacks capture this object and look up the selection, project and chat when called,
    // so they follow later changes. The pointers are copied once, here.
    ChatSessionPersistenceOperations operations;
    operations.store = store();
    operations.state = state();
    operations.chat = chatState();
    operations.files = m_files.get();
    operations.selectedAgentId = [this] { return selectedAgentId(); };
    operations.selectedSessionId = [this](const QString &agentId) { return selectedSessionId(agentId); };
    operations.activeSessionIdForSave = [this](const QString &agentId, const QList<ChatMessage> &seedMessages) {
        return activeSessionIdForSave(agentId, seedMessages);
    };
    operations.activeProjectId = [this](const QString &agentId) { return openChatProjectId(agentId); };
    operations.sessionKey = [this](const QString &agentId, const QUuid &sessionId) {
        return m_chat->sessionKeyForAgent(agentId, sessionId);
    };
    operations.discardEmptyPending = [this](const QString &agentId) { discardEmptyPendingSessionIfNeeded(agentId); };
    operations.listsChanged = [this] { rebuildSessionsMirror(); };
    return operations;
}

// Runs once: at once when the store has its index, else on the indexChanged
// that brings it. Every later index change rebuilds the lists.
void ChatSessionNavigator::restoreOnceIndexed()
{
    ChatSessionStore *chats = store();
    if (!chats->isIndexLoaded()) {
        // The connection ends after one call, so a signal that comes while the index is still not
        // loaded makes a new one, and they do not pile up.
        connect(chats, &ChatSessionStore::indexChanged, this, &ChatSessionNavigator::restoreOnceIndexed,
                Qt::SingleShotConnection);
        return;
    }
    {
        // The lists and the open chats reach the sidebar as one change.
        const SessionNavigationState::ChangeBatch batch(*state());
        // Lists come first, then the open chats; the flag is set before sessionsRestoredChanged,
        // so its receivers already read it as true.
        rebuildSessionsMirror();
        m_persistence->restoreActiveSessions();
        m_sessionsRestored = true;
    }
    // Queued, so the rebuild runs from the event loop and not inside the store's own signal.
    connect(chats, &ChatSessionStore::indexChanged, this, &ChatSessionNavigator::rebuildSessionsMirror,
            Qt::QueuedConnection);
    Q_EMIT sessionsRestoredChanged();
    // Recovered replies go into the chats just restored.
    m_chat->recoverInFlightRunsOnLaunch();
}

QString ChatSessionNavigator::selectedAgentId() const
{
    return state()->selectedAgentId();
}

void ChatSessionNavigator::setSelectedAgentId(const QString &agentId)
{
    state()->setSelectedAgentId(agentId);
}

std::optional<QUuid> ChatSessionNavigator::selectedSessionId(const QString &agentId) const
{
    // Kept in a local, so that both iterators belong to the same container.
    const SelectedSessionIdByAgent selected = state()->selectedSessionIdByAgent();
    const auto it = selected.constFind(agentId);
    return it == selected.cend() ? std::nullopt : std::optional(*it);
}

// The chat a turn is sent into: the one the chat page shows, a new one when it shows none.
std::optional<QUuid> ChatSessionNavigator::ensureActiveSessionId(const QString &agentId,
                                                               const QList<ChatMessage> &seedMessages)
{
    return ActiveSession::ensureActiveSessionId(agentId, seedMessages, openChatProjectId(agentId),
                                                *state(), *store(),
                                                ActiveSession::StoredChats::Ignore);
}

// Differs from ensureActiveSessionId in leaving the handling of stored chats at its default
// instead of Ignore.
QUuid ChatSessionNavigator::activeSessionIdForSave(const QString &agentId, const QList<ChatMessage> &seedMessages)
{
    return ActiveSession::ensureActiveSessionId(agentId, seedMessages, openChatProjectId(agentId),
                                                *state(), *store());
}

// An agent that is not among the available ones is shown by its id.
QString ChatSessionNavigator::agentDisplayName(const QString &agentId) const
{
    for (const AgentOption &agent : state()->availableAgents()) {
        if (agent.id == agentId)
            return agent.name;
    }
    return agentId;
}

// The remembered project alone; unlike openChatProjectId it does not look at the selected chat.
std::optional<QString> ChatSessionNavigator::activeProjectIdByAgent(const QString &agentId) const
{
    return m_activeProjectIdByAgent.value(agentId);
}

std::optional<ChatProjectRecord> ChatSessionNavigator::project(const QString &projectId) const
{
    const auto projects = state()->projectsById();
    const auto it = projects.constFind(projectId);
    if (it == projects.cend())
        return std::nullopt;
    return ChatProjectRecord{it->id, it->displayName, it->rootPath};
}


// Null when no collabEngine callback was given, so callers must check.
CollabRoutingSource *ChatSessionNavigator::collabViewModel() const
{
    return m_operations.collabEngine ? m_operations.collabEngine() : nullptr;
}


ChatSessionListOperations ChatSessionNavigator::sessionListOperations()
{
    ChatSessionListOperations operations;
    operations.store = store();
    operations.state = state();
    // A chat without metadata is taken to belong to the selected agent.
    operations.agentOf = [this](const QUuid &sessionId) {
        const auto metadata = sessionMetadata(sessionId);
        return metadata ? metadata->agentId : selectedAgentId();
    };
    operations.selectedSessionId = [this](const QString &agentId) { return selectedSessionId(agentId); };
    operations.cancelRuns = [this](const QUuid &sessionId) { cancelTasks(sessionId); };
    operations.deleted = [this](const QUuid &sessionId, const QString &agentId, bool wasActive) {
        chatState()->removeInactiveSession(sessionId);
        // Without a pending chat, value() gives an empty entry with a null id, which matches no
        // real chat.
        if (m_pendingSessionMetadataByAgent.value(agentId).id == sessionId)
            m_pendingSessionMetadataByAgent.remove(agentId);
        if (wasActive) {
            m_shouldSuppressNextSessionSwitchBottomScroll = true;
            // The next chat comes from the agent's remembered project, so deleting a project's
            // chat stays within that project. The pending entry is already gone by then, and the
            // lists are rebuilt last, with the new selection in place.
            promoteNextSession(agentId, m_activeProjectIdByAgent.value(agentId));
        }
        rebuildSessionsMirror();
        m_chat->recomputeIsSendingMessage();
    };
    operations.promoteNext = [this](const QString &agentId) {
        promoteNextSession(agentId, m_activeProjectIdByAgent.value(agentId));
    };
    operations.listsChanged = [this] { rebuildSessionsMirror(); };
    operations.showError = [this](const QString &message) { m_operations.notices->showErrorMessage(message); };
    return operations;
}

