/*
 * Keeps the live conversations in the chat state and the stored chats in step, in both directions.
 * Changes to live messages start a debounce timer, whose pass compares them with the store and
 * queues a save for chats that differ. Opening a chat goes the other way, from the inactive stash,
 * the store's cache or an asynchronous disk read. During such a read the chat carries a loading
 * mark, which holds back saves and makes setLiveConversation keep messages that arrived meanwhile.
 * Loaded conversations are then checked against the gateway transcript.
 */
#include "Features/Sessions/SessionPersistence/ChatSessionPersistence.h"

#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/SessionPersistence/SessionConversation.h"
#include "Features/Sessions/State/SessionNavigationState.h"

#include "Platform/PhaseLog.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

using SessionConversation::stripStaleLoadingEntries;

namespace {

// The owner is the timer's parent and deletes it, so callers keep a plain pointer.
QTimer *debounceTimer(QObject *owner, int intervalMs)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(intervalMs);
    return timer;
}

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Milliseconds with one decimal: 12345678 ns is logged as 12.3.
LogField elapsed(const QElapsedTimer &started)
{
    return {QStringLiteral("switch_ms"), QString::number(double(started.nsecsElapsed()) / 1e6, 'f', 1)};
}

} // namespace

const PhaseLog &ChatSessionPersistence::switchLog()
{
    static const PhaseLog log("SessionSwitchPerformance");
    return log;
}

ChatSessionPersistence::ChatSessionPersistence(ChatSessionPersistenceOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_activeDebounce(debounceTimer(this, m_timings.debounceMs))
    , m_inactiveDebounce(debounceTimer(this, m_timings.debounceMs))
{
    ChatRuntimeState *chat = m_operations.chat;
    // Starting a running timer restarts it, so a burst of changes leads to one pass, after the
    // last of them has been quiet for the whole interval.
    connect(chat, &ChatRuntimeState::chatMessagesByAgentChanged, m_activeDebounce, qOverload<>(&QTimer::start));
    // The messages are read when the timer fires, so the pass sees the latest state and not the
    // one that started the timer.
    connect(m_activeDebounce, &QTimer::timeout, this,
            [this, chat] { persistChangedSessions(chat->chatMessagesByAgent()); });
    connect(chat, &ChatRuntimeState::chatMessagesByInactiveSessionChanged, m_inactiveDebounce,
            qOverload<>(&QTimer::start));
    connect(m_inactiveDebounce, &QTimer::timeout, this,
            [this, chat] { persistInactiveSessions(chat->chatMessagesByInactiveSession()); });
}

// The save delay is read from m_timings at each save, but the timers hold their own interval and
// have to be told.
void ChatSessionPersistence::setTimings(const Timings &timings)
{
    m_timings = timings;
    m_activeDebounce->setInterval(timings.debounceMs);
    m_inactiveDebounce->setInterval(timings.debounceMs);
}

bool ChatSessionPersistence::isLoading(const QUuid &sessionId) const
{
    return m_operations.chat->loadingSessionIds().contains(sessionId);
}

// With no project id, or one that is not known, the session keeps the project fields it already
// had.
void ChatSessionPersistence::stampProject(ChatSession &session, const std::optional<QString> &projectId) const
{
    if (!projectId)
        return;
    const ProjectsById projects = m_operations.state->projectsById();
    if (const auto project = projects.constFind(*projectId); project != projects.cend()) {
        session.projectId = project->id;
        session.projectRoot = project->rootPath;
        session.projectDisplayName = project->displayName;
    }
}

// Saves the active chat of each agent whose live conversation differs from the stored one. An
// empty conversation is skipped, so clearing the live list does not wipe the stored messages
// through this pass.
void ChatSessionPersistence::persistChangedSessions(const QHash<QString, QList<ChatMessage>> &messagesByAgent)
{
    ChatSessionStore *store = m_operations.store;
    for (auto it = messagesByAgent.cbegin(); it != messagesByAgent.cend(); ++it) {
        const QString &agentId = it.key();
        if (it->isEmpty())
            continue;
        const QUuid sessionId = m_operations.activeSessionIdForSave(agentId, *it);
        // Its stored conversation is still being read: saving now would write it back without its history.
        if (isLoading(sessionId))
            continue;

        const std::optional<ChatSession> stored = store->loadSession(sessionId);
        const auto projectId = m_operations.activeProjectId(agentId);
        // Starting from the stored record keeps the fields not set below, such as createdAt and a
        // title the user chose. An id the store does not know gets a fresh record.
        ChatSession session = stored ? *stored : newSessionRecord(sessionId, agentId, projectId);
        const QList<ChatMessage> live = stripStaleLoadingEntries(*it);
        // Both sides are stripped, so a loading entry alone does not count as a change. A stored
        // chat with an empty title is saved even when its messages are the same.
        if (stored && !stored->title.isEmpty()
            && SessionConversation::isUnchanged(stripStaleLoadingEntries(stored->messages), live))
            continue;

        session.messages = live;
        session.updatedAt = QDateTime::currentDateTimeUtc();
        stampProject(session, projectId);
        // Only the default title is replaced; any other title stays as it is.
        if (session.title == ChatSession::defaultTitle())
            session.title = ChatSession::deriveTitle(live, derivedTitleLength);
        // This delay comes on top of the debounce that led here, and the store does the waiting.
        store->saveSessionDebounced(session, m_timings.saveDelaySeconds);
    }
    m_operations.listsChanged();
}

// Does the same for chats that are not on show, but only for those the store already knows: an
// unknown id is skipped, not created. The project fields stay as stored, since the agent's active
// project may belong to another chat.
void ChatSessionPersistence::persistInactiveSessions(const QHash<QUuid, QList<ChatMessage>> &messagesBySession)
{
    ChatSessionStore *store = m_operations.store;
    for (auto it = messagesBySession.cbegin(); it != messagesBySession.cend(); ++it) {
        if (it->isEmpty() || isLoading(it.key()))
            continue;
        std::optional<ChatSession> stored = store->loadSession(it.key());
        if (!stored)
            continue;
        const QList<ChatMessage> live = stripStaleLoadingEntries(*it);
        if (SessionConversation::isUnchanged(stored->messages, live))
            continue;
        stored->messages = live;
        stored->updatedAt = QDateTime::currentDateTimeUtc();
        if (stored->title == ChatSession::defaultTitle())
            stored->title = ChatSession::deriveTitle(live, derivedTitleLength);
        store->saveSessionDebounced(*stored, m_timings.saveDelaySeconds);
    }
}

// Picks a chat for each agent that has any, but loads messages only for the selected agent. The
// others get theirs through ensureMessagesLoaded.
void ChatSessionPersistence::restoreActiveSessions()
{
    // Noted before anything is restored, because putting messages into the chat state can start
    // this same timer.
    const bool hadUnsavedChange = m_activeDebounce->isActive();
    const QString selectedAgent = m_operations.selectedAgentId();
    SessionNavigationState *state = m_operations.state;
    const SessionsByAgent sessions = state->sessionsByAgent();
    SelectedSessionIdByAgent selection = state->selectedSessionIdByAgent();
    std::optional<QUuid> selectedChat;
    for (auto it = sessions.cbegin(); it != sessions.cend(); ++it) {
        // An agent without chats keeps its selection, and first() below needs a list that is not
        // empty.
        if (it->isEmpty())
            continue;
        // A chat without messages (a scheduled job's, made when the job was)
        // would show as an empty new chat while a message goes into it: the
        // newest chat with a conversation opens instead, when there is one.
        const auto withMessages = std::find_if(it->cbegin(), it->cend(),
                                               [](const ChatSessionMetadata &chat) { return chat.messageCount > 0; });
        // With message counts 0, 3 and 5 the second chat is taken; with 0 and 0 the first one is.
        const QUuid first = withMessages != it->cend() ? withMessages->id : it->first().id;
        selection.insert(it.key(), first);
        if (it.key() == selectedAgent)
            selectedChat = first;
    }
    // The chat is chosen before its messages come, so its timeline is built
    // once and as its newest rows only, not first as every row of the chat.
    state->setSelectedSessionIdByAgent(selection);
    if (selectedChat) {
        if (const auto stored = m_operations.store->loadSession(*selectedChat)) {
            const QList<ChatMessage> messages = stripStaleLoadingEntries(stored->messages);
            setLiveConversation(selectedAgent, messages);
            reconcileGatewayTranscriptIfNeeded(selectedAgent, *selectedChat, messages);
        }
    }
    // Restoring is not a change worth saving, so a timer it started is stopped. One that was
    // already running stays, or the earlier change would miss its save.
    if (!hadUnsavedChange)
        m_activeDebounce->stop();
}

// Tries the sources from freshest to slowest. The stash comes first because it can hold messages
// whose inactive save is still waiting for its debounce. The started timer was begun by the
// caller, so the logged time includes the work done before this call.
void ChatSessionPersistence::openSession(const QString &agentId, const QUuid &sessionId, QElapsedTimer started)
{
    ChatRuntimeState *chat = m_operations.chat;
    const auto stashed = chat->chatMessagesByInactiveSession().constFind(sessionId);
    const QList<LogField> fields{{QStringLiteral("agent"), agentId}, {QStringLiteral("session"), idText(sessionId)}};
    if (stashed != chat->chatMessagesByInactiveSession().cend()) {
        const QList<ChatMessage> messages = *stashed;
        chat->removeInactiveSession(sessionId);
        // The conversation is now the agent's live one, so persistChangedSessions takes over its
        // saving from the inactive pass.
        chat->setMessages(agentId, messages);
        // An earlier disk read may have left the mark, and while it stands this chat would not be
        // saved.
        removeLoadingMark(sessionId);
        switchLog().info(QStringLiteral("switch_session_source"),
                         fields + QList<LogField>{{QStringLiteral("source"), QStringLiteral("inactive_stash")},
                                                  {QStringLiteral("messages"), QString::number(messages.size())},
                                                  elapsed(started)});
        reconcileGatewayTranscriptIfNeeded(agentId, sessionId, messages);
    } else if (const auto cached = m_operations.store->cachedSession(sessionId)) {
        const QList<ChatMessage> messages = stripStaleLoadingEntries(cached->messages);
        chat->setMessages(agentId, messages);
        removeLoadingMark(sessionId);
        switchLog().info(QStringLiteral("switch_session_source"),
                         fields + QList<LogField>{{QStringLiteral("source"), QStringLiteral("memory_cache")},
                                                  {QStringLiteral("messages"), QString::number(messages.size())},
                                                  elapsed(started)});
        reconcileGatewayTranscriptIfNeeded(agentId, sessionId, messages);
    } else {
        chat->setMessages(agentId, {});
        // Until the mark is removed, the debounced pass and flushActiveSession skip this chat, so
        // the empty or partial live list cannot replace the stored history.
        markLoading(sessionId);
        switchLog().info(QStringLiteral("switch_session_source"),
                         fields + QList<LogField>{{QStringLiteral("source"), QStringLiteral("cold_disk_start")},
                                                  elapsed(started)});
        coldLoad(agentId, sessionId, started);
    }
}

// The parameters are taken by value because the coroutine goes on after its caller has returned,
// when references could dangle.
QCoro::Task<> ChatSessionPersistence::coldLoad(QString agentId, QUuid sessionId, QElapsedTimer started)
{
    // This object may be destroyed during the read; the pointer then turns null and no member is
    // touched.
    QPointer<ChatSessionPersistence> self(this);
    const std::optional<ChatSession> loaded = co_await m_operations.store->loadSessionAsync(sessionId);
    if (!self)
        co_return;
    // The user may have moved to another chat during the read. The result is then not shown, and
    // only the loading mark is cleared.
    if (m_operations.selectedSessionId(agentId) == sessionId) {
        QList<LogField> fields{{QStringLiteral("source"), QStringLiteral("cold_disk_finish")},
                               {QStringLiteral("status"), loaded ? QStringLiteral("loaded") : QStringLiteral("missing")},
                               {QStringLiteral("agent"), agentId},
                               {QStringLiteral("session"), idText(sessionId)}};
        const QList<ChatMessage> messages = loaded ? stripStaleLoadingEntries(loaded->messages) : QList<ChatMessage>();
        if (loaded) {
            // Must come before the mark is removed at the end: the merge with messages sent during
            // the read happens only while the chat counts as loading.
            setLiveConversation(agentId, messages);
            fields.append({QStringLiteral("messages"), QString::number(messages.size())});
        }
        fields.append(elapsed(started));
        switchLog().info(QStringLiteral("switch_session_source"), fields);
        if (loaded)
            reconcileGatewayTranscriptIfNeeded(agentId, sessionId, messages);
    }
    removeLoadingMark(sessionId);
}

void ChatSessionPersistence::ensureMessagesLoaded(const QString &agentId)
{
    // An entry with an empty list counts as loaded too, so a chat that openSession has just
    // emptied for its own disk read is not read a second time here.
    if (m_operations.chat->chatMessagesByAgent().contains(agentId))
        return;
    const auto sessionId = m_operations.selectedSessionId(agentId);
    if (!sessionId)
        return;
    if (const auto cached = m_operations.store->cachedSession(*sessionId)) {
        const QList<ChatMessage> messages = stripStaleLoadingEntries(cached->messages);
        setLiveConversation(agentId, messages);
        reconcileGatewayTranscriptIfNeeded(agentId, *sessionId, messages);
        return;
    }
    // Marked before the read starts, so a message sent during it is neither saved alone nor lost
    // in the merge.
    markLoading(*sessionId);
    loadOnDemand(agentId, *sessionId);
}

QCoro::Task<> ChatSessionPersistence::loadOnDemand(QString agentId, QUuid sessionId)
{
    QPointer<ChatSessionPersistence> self(this);
    const std::optional<ChatSession> loaded = co_await m_operations.store->loadSessionAsync(sessionId);
    if (!self)
        co_return;
    // Stricter than coldLoad: the agent itself must still be the selected one, besides the chat
    // still being that agent's choice.
    if (loaded && m_operations.selectedAgentId() == agentId && m_operations.selectedSessionId(agentId) == sessionId) {
        const QList<ChatMessage> messages = stripStaleLoadingEntries(loaded->messages);
        setLiveConversation(agentId, messages);
        reconcileGatewayTranscriptIfNeeded(agentId, sessionId, messages);
    }
    // Removed on a missing or unwanted chat as well, otherwise its saves would stay blocked.
    removeLoadingMark(sessionId);
}

void ChatSessionPersistence::markLoading(const QUuid &sessionId)
{
    QSet<QUuid> loading = m_operations.chat->loadingSessionIds();
    loading.insert(sessionId);
    m_operations.chat->setLoadingSessionIds(loading);
}

void ChatSessionPersistence::removeLoadingMark(const QUuid &sessionId)
{
    QSet<QUuid> loading = m_operations.chat->loadingSessionIds();
    // The set is published only if the mark was really there, which spares listeners a needless
    // change.
    if (loading.remove(sessionId))
        m_operations.chat->setLoadingSessionIds(loading);
}

// Puts a stored conversation on show. If the agent's chat is still loading, live messages missing
// from the stored list are appended by id: stored a, b and live b, c give a, b, c. Otherwise the
// given list simply replaces the live one.
void ChatSessionPersistence::setLiveConversation(const QString &agentId, const QList<ChatMessage> &messages)
{
    QList<ChatMessage> merged = messages;
    if (isLoading(m_operations.selectedSessionId(agentId).value_or(QUuid()))) {
        for (const ChatMessage &message : m_operations.chat->messages(agentId)) {
            if (ChatMessage::indexOf(merged, message.id) < 0)
                merged.append(message);
        }
    }
    m_operations.chat->setMessages(agentId, merged);
}

// Asks the chat files for the gateway session that fits this conversation and records its id for
// the chat. Callers do not wait for it, so the messages are on show before the answer comes.
QCoro::Task<> ChatSessionPersistence::reconcileGatewayTranscriptIfNeeded(QString agentId, QUuid sessionId,
                                                                         QList<ChatMessage> messages)
{
    QList<ChatTranscriptTurn> turns = ChatSessionKeys::transcriptLocalTurns(messages);
    const bool hasUserTurn = std::any_of(turns.cbegin(), turns.cend(),
                                         [](const ChatTranscriptTurn &turn) { return turn.role == QLatin1String("user"); });
    // Without a user turn the gateway is not asked at all.
    if (!hasUserTurn)
        co_return;
    QPointer<ChatSessionPersistence> self(this);
    ChatSessionStore *store = m_operations.store;
    const QString sessionKey = m_operations.sessionKey(agentId, sessionId);
    const std::optional<QString> known = store->gatewaySessionId(sessionId);
    // Handed over, not shared: the check drops the turns as soon as it is done.
    auto checking = m_operations.files->prepareTranscriptForSend(sessionKey, std::move(turns), known);
    const std::optional<QString> gatewaySessionId = co_await std::move(checking);
    // The id is stored under the chat it was asked for, even if another one is open by now. The
    // self check also covers the store pointer, which was taken from this object's operations.
    if (self && gatewaySessionId)
        store->recordGatewaySessionId(*gatewaySessionId, sessionId);
}

// The id comes from the caller, so the record belongs to the chat already selected. The default
// title marks it for a derived one at the saving step.
ChatSession ChatSessionPersistence::newSessionRecord(const QUuid &id, const QString &agentId,
                                                     const std::optional<QString> &projectId) const
{
    ChatSession session;
    session.id = id;
    session.agentId = agentId;
    session.title = ChatSession::defaultTitle();
    session.createdAt = QDateTime::currentDateTimeUtc();
    session.updatedAt = QDateTime::currentDateTimeUtc();
    stampProject(session, projectId);
    return session;
}

// Saves the agent's selected chat at once, without the debounce or the save delay.
void ChatSessionPersistence::flushActiveSession(const QString &agentId)
{
    const auto sessionId = m_operations.selectedSessionId(agentId);
    // A conversation still being read from disk is not the chat's conversation yet.
    if (!sessionId || isLoading(*sessionId))
        return;
    ChatSessionStore *store = m_operations.store;
    const QList<ChatMessage> live = m_operations.chat->messages(agentId);
    const std::optional<ChatSession> stored = store->loadSession(*sessionId);
    // Nothing stored and nothing live means the chat was never used, so the pending entry is
    // dropped and no empty chat is written.
    if (!stored && live.isEmpty()) {
        m_operations.discardEmptyPending(agentId);
        return;
    }
    const QList<ChatMessage> current = stripStaleLoadingEntries(live);
    // For a chat not yet stored, a live list made up only of stale loading entries strips down to
    // empty and counts as unchanged.
    const bool unchanged = stored ? SessionConversation::isUnchanged(stripStaleLoadingEntries(stored->messages), current)
                                  : current.isEmpty();
    if (unchanged) {
        // There is no newer version to pass on, but an earlier pass may have given the store a
        // delayed save, so the flush is still requested.
        store->flush(*sessionId, std::nullopt);
        return;
    }

    const auto projectId = m_operations.activeProjectId(agentId);
    ChatSession session = stored ? *stored : newSessionRecord(*sessionId, agentId, projectId);
    session.messages = current;
    session.updatedAt = QDateTime::currentDateTimeUtc();
    stampProject(session, projectId);
    if (session.title == ChatSession::defaultTitle())
        session.title = ChatSession::deriveTitle(current, derivedTitleLength);
    // The finished record goes along with the flush, so this version does not wait for another
    // debounce.
    store->flush(*sessionId, session);
}
