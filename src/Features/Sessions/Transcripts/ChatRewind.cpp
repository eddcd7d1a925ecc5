/*
 * Takes a chat back to just before one of its user messages, then resends a replacement or offers
 * the old text to the composer. The public calls check that the chat and the message exist and
 * hand over to performRewind, a coroutine that stops the running turn, waits for it to end, cuts
 * the transcript and only then the live list. A failure on the way sets the error text and leaves
 * the live list uncut. The object may be destroyed during a wait, so each resumption checks that
 * it still exists.
 */
#include "Features/Sessions/Transcripts/ChatRewind.h"

#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Transcripts/TranscriptRewind.h"
#include "Platform/HomeDirectory.h"

#include <QCoro/QCoroTimer>
#include <QScopeGuard>

#include <chrono>

namespace {

const QString messageNotFound = QStringLiteral("找不到该消息，无法回滚");
const QString noActiveChat = QStringLiteral("没有活动会话，无法回滚");
const QString positionNotFound = QStringLiteral("找不到该消息位置，无法回滚");
const QString stillRunning = QStringLiteral("会话仍在运行，无法回滚");
constexpr std::chrono::milliseconds runEndPoll{50};

// Counts user messages only, from 0: in user, assistant, user the last one has ordinal 1. The
// transcript cut gets this number as its position. The result is -1 when the id is absent or
// belongs to a message of another role.
int userOrdinal(const QList<ChatMessage> &messages, const QUuid &id)
{
    int ordinal = 0;
    for (const ChatMessage &message : messages) {
        if (message.role != ChatMessage::ChatRole::user)
            continue;
        if (message.id == id)
            return ordinal;
        ++ordinal;
    }
    return -1;
}

} // namespace

ChatRewind::ChatRewind(ChatRewindOperations operations, QObject *parent)
    : ChatRewindPort(parent)
    , m_operations(std::move(operations))
{
}

bool ChatRewind::hasInflightTask(const QUuid &sessionId) const
{
    return !m_operations.chat->taskState()->runIds(sessionId).isEmpty();
}

void ChatRewind::setError(const QString &error)
{
    // Repeating the same failure emits no second signal; a rewind that succeeds resets the text to
    // empty.
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void ChatRewind::setComposerPrefill(const QString &text)
{
    if (m_composerPrefill == text)
        return;
    m_composerPrefill = text;
    Q_EMIT composerPrefillChanged();
}

// The whole key is lower-cased at the end: agent "Main" with project "P1" gives
// "agent:main:project:p1:" followed by the chat's UUID without braces. Without a project that
// segment is left out.
QString ChatRewind::chatSessionKey(const QString &agentId, const std::optional<QString> &projectId,
                                           const QUuid &sessionId)
{
    QString key = QStringLiteral("agent:") + agentId;
    if (projectId)
        key += QStringLiteral(":project:") + *projectId;
    return (key + u':' + sessionId.toString(QUuid::WithoutBraces)).toLower();
}

// Only the selected agent's live messages are searched, and a malformed id parses to null and is
// refused. An empty replacementText has the same effect as none, because performRewind tests the
// trimmed text.
void ChatRewind::rewindToMessage(const QString &messageId, const QString &replacementText)
{
    const QUuid id(messageId);
    const QList<ChatMessage> live = m_operations.chat->runtimeState()->messages(m_operations.selectedAgentId());
    const qsizetype at = ChatMessage::indexOf(live, id);
    if (id.isNull() || at < 0) {
        setError(messageNotFound);
        return;
    }
    rewindToMessage(live.at(at), replacementText);
}

void ChatRewind::rewindToMessage(const ChatMessage &message, const std::optional<QString> &replacementText)
{
    const QString agentId = m_operations.selectedAgentId();
    const std::optional<QUuid> sessionId = m_operations.selectedSessionId(agentId);
    if (!sessionId) {
        setError(noActiveChat);
        return;
    }
    // The caller's message is a copy that may no longer be in the live list, so it is looked up
    // again by id.
    const QList<ChatMessage> live = m_operations.chat->runtimeState()->messages(agentId);
    if (ChatMessage::indexOf(live, message.id) < 0) {
        setError(messageNotFound);
        return;
    }
    const int ordinal = userOrdinal(live, message.id);
    if (ordinal < 0) {
        setError(positionNotFound);
        return;
    }
    const QString sessionKey = chatSessionKey(agentId, m_operations.activeProjectId(agentId), *sessionId);
    // The task is not awaited: this call returns at the coroutine's first suspension, and the
    // outcome shows later through the error, the prefill or the sent message.
    performRewind(agentId, *sessionId, sessionKey, ordinal, message, replacementText);
}

// The parameters are taken by value because they must outlive the caller's variables across the
// suspensions.
QCoro::Task<> ChatRewind::performRewind(QString agentId, QUuid sessionId, QString sessionKey, int userOrdinal,
                                                ChatMessage message, std::optional<QString> replacementText)
{
    QPointer<ChatRewind> self(this);
    ++m_rewindsUnderWay;
    // Runs on every way out, including the early co_returns, so the count cannot stay raised. It
    // holds a QPointer because the object may be gone by then.
    const auto counted = qScopeGuard([self] {
        if (self)
            --self->m_rewindsUnderWay;
    });
    for (const QUuid &messageId : m_operations.chat->taskState()->runIds(sessionId))
        m_operations.chat->cancelChat(messageId);
    // Each task starts in a statement of its own: g++ 12 mishandles
    // temporaries that live across a co_await.
    auto aborting = m_operations.abortRun(sessionKey);
    co_await std::move(aborting);
    if (!self)
        co_return;
    auto settling = QCoro::sleepFor(std::chrono::milliseconds(m_timings.settleMs));
    co_await std::move(settling);
    if (!self)
        co_return;
    // The core may still be appending the stopped turn; cutting under it would
    // leave its lines after the cut.
    auto waiting = waitForRunsToEnd(sessionId);
    const bool ended = co_await std::move(waiting);
    if (!self)
        co_return;
    // On a timeout neither the transcript nor the live list has been cut, though the runs have
    // already been told to stop.
    if (!ended) {
        setError(stillRunning);
        co_return;
    }
    auto cutting = TranscriptRewind::truncateAsync(HomeDirectory::orvaneDirectory(), agentId, sessionKey, userOrdinal,
                                                   message.content);
    const std::optional<QString> error = co_await std::move(cutting);
    if (!self)
        co_return;
    if (error) {
        setError(*error);
        co_return;
    }
    // Read afresh, since messages may have come or gone during the waits. resize(at) drops the
    // message itself and all after it: with five messages and at = 2, the first two remain.
    QList<ChatMessage> live = m_operations.chat->runtimeState()->messages(agentId);
    if (const qsizetype at = ChatMessage::indexOf(live, message.id); at >= 0) {
        live.resize(at);
        m_operations.chat->runtimeState()->setMessages(agentId, live);
    }
    setError({});
    // A blank replacement counts as none: the original text then goes to the composer instead of
    // being sent. A resend carries over the original message's attachments.
    const QString resend = replacementText.value_or(QString()).trimmed();
    if (resend.isEmpty())
        setComposerPrefill(message.content);
    else
        m_operations.chat->sendChatMessage(resend, message.attachments);
}

QCoro::Task<bool> ChatRewind::waitForRunsToEnd(QUuid sessionId)
{
    QPointer<ChatRewind> self(this);
    // Adds up the pauses instead of reading a clock, so the real wait can be somewhat longer. With
    // a limit of 120 it pauses at 0, 50 and 100 and gives up at 150. When nothing is running it
    // returns true without pausing.
    for (int waited = 0; hasInflightTask(sessionId); waited += int(runEndPoll.count())) {
        if (waited >= m_timings.runEndTimeoutMs)
            co_return false;
        auto pausing = QCoro::sleepFor(runEndPoll);
        co_await std::move(pausing);
        // This false means the object is gone, not a timeout; performRewind checks its own pointer
        // before it looks at the result.
        if (!self)
            co_return false;
    }
    co_return true;
}
