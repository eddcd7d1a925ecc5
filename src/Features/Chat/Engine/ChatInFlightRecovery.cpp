/*
 * Picks up the runs that were still open when the app last quit. The saved records are split by
 * age: old ones get a time-out text in their chat and lose their record, while younger ones are
 * matched to their stored reply, which is put back if it was lost. A reply that is still
 * unfinished gets its run registered again as a background run, followed by a deadline and a
 * reconciliation. The chat file is the basis for these decisions, and the live list is changed
 * only when it shows the same chat.
 */
#include "Features/Chat/Engine/ChatInFlightRecovery.h"

#include "Features/Chat/ChatLog.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Platform/PhaseLog.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>

namespace {

// Just after the user turn sent with `turnKey`, when no assistant message
// follows it; nothing otherwise.
std::optional<qsizetype> lostReplySlot(const QList<ChatMessage> &messages, const QString &turnKey)
{
    // Searching from the end means the first assistant message met settles it. In [user k1,
    // assistant, user k2], key k2 gives slot 3, while k1 gives nothing because the assistant at
    // index 1 is met first.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages[i].role == ChatMessage::ChatRole::assistant)
            return std::nullopt;
        if (ChatMessage::normalizedIdentity(messages[i].idempotencyKey) == turnKey)
            return i + 1;
    }
    return std::nullopt;
}

// The reply as the turn engine first stores it: empty and waiting, so the
// timeline shows it as a run in progress.
ChatMessage lostReplyPlaceholder(const PersistedInFlightRun &record, const QString &turnKey)
{
    ChatMessage placeholder;
    // The record's id is reused so that the run, its record and the message still refer to one
    // another.
    placeholder.id = record.msgId;
    placeholder.role = ChatMessage::ChatRole::assistant;
    placeholder.agentId = record.agentId;
    placeholder.agentEmoji = record.agentEmoji;
    placeholder.taskStatus = ChatMessage::TaskStatus::loading;
    placeholder.timestamp = record.startedAt;
    placeholder.idempotencyKey = turnKey;
    return placeholder;
}

// The run starts out in the background and in the reconciling phase, since its outcome is unknown
// until it has been checked.
ChatRunState rebuiltRun(const PersistedInFlightRun &record)
{
    ChatRunState run;
    run.identity = {record.msgId, record.agentId, record.sessionId};
    run.startedAt = record.startedAt;
    run.executionKind = ChatRunExecutionKind::conversation;
    run.gatewayBinding.sessionKey = record.sessionKey;
    run.gatewayBinding.idempotencyKey = record.runId;
    run.gatewayBinding.startedAt = record.startedAt;
    // A record without the flag counts as acknowledged. When delivery was not acknowledged the run
    // id stays unset, and lookups can fall back to the idempotency key, which holds the same
    // value.
    if (record.deliveryAcknowledged.value_or(true))
        run.gatewayBinding.runId = record.runId;
    run.placement = ChatRunPlacement::background;
    run.phase = ChatRunPhase::of(ChatRunPhase::Case::reconciling);
    return run;
}

const char *const kStaleNotice = "Task started over an hour ago and result is no longer recoverable. Please re-send.";

} // namespace

// The view model is also the QObject parent, so this object is deleted with it and the reference
// stays valid.
ChatInFlightRecovery::ChatInFlightRecovery(ChatViewModel &chat)
    : QObject(&chat)
    , m_chat(chat)
{
}

void ChatInFlightRecovery::registerInFlightRun(const ChatRunState &run, const std::optional<QString> &agentEmoji)
{
    m_chat.inFlightRuns()->registerRun(run, agentEmoji);
}

void ChatInFlightRecovery::recoverInFlightRunsOnLaunch()
{
    const QList<PersistedInFlightRun> records = m_chat.inFlightRuns()->read();
    if (records.isEmpty())
        return;
    // A record that started exactly one lifetime ago still counts as recoverable, because the
    // comparison includes the limit.
    const QDateTime limit = m_chat.now().addSecs(-ChatViewModel::backgroundRunLifetimeSeconds);
    QList<PersistedInFlightRun> recoverable;
    QList<PersistedInFlightRun> stale;
    for (const PersistedInFlightRun &record : records)
        (record.startedAt >= limit ? recoverable : stale).append(record);
    qCInfo(chatLog().category()).noquote()
        << QStringLiteral("In-flight recovery: %1 recoverable, %2 stale").arg(recoverable.size()).arg(stale.size());
    recoverInFlightRuns(stale, recoverable);
}

// The lists are taken by value because the coroutine suspends: references would point at the
// caller's locals, which are gone when it resumes.
QCoro::Task<> ChatInFlightRecovery::recoverInFlightRuns(QList<PersistedInFlightRun> stale,
                                                        QList<PersistedInFlightRun> recoverable)
{
    QPointer<ChatInFlightRecovery> self(this);
    // Recovery runs after the dashboard's construction has returned.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The object may have been destroyed during the wait, so no member may be touched before this
    // test.
    if (!self)
        co_return;
    for (const PersistedInFlightRun &record : stale) {
        markEntryTimedOut(record);
        // The record goes after the chat was dealt with, whether or not a message was changed, so
        // the next launch does not meet it again.
        m_chat.inFlightRuns()->removeRuns(record.msgId);
    }
    for (const PersistedInFlightRun &record : recoverable)
        recoverSingleInFlightRun(record);
    // Sent once, after both lists are done. A launch without records returns earlier and does not
    // send it.
    Q_EMIT m_chat.inFlightRecoveryFinished();
}

void ChatInFlightRecovery::markEntryTimedOut(const PersistedInFlightRun &record)
{
    ChatSessionFiles *files = m_chat.sessionFiles();
    auto messages = files->loadSessionMessages(record.sessionId);
    const qsizetype index = messages ? ChatMessage::indexOf(*messages, record.msgId) : -1;
    // An index of -1 covers both a chat that could not be loaded and a reply no longer in it. A
    // finished reply keeps its result.
    if (index < 0 || ChatMessage::isFinished((*messages)[index].taskStatus))
        return;

    const ChatMessage &message = (*messages)[index];
    const QString text = ChatViewModel::notice(kStaleNotice);
    // Partial text is kept and the notice goes below a rule: "abc" becomes "abc", a line "---" and
    // the quoted notice. An empty reply becomes the notice alone.
    const QString content =
        message.content.isEmpty() ? text : message.content + QStringLiteral("\n\n---\n> ⚠️ ") + text;
    const ChatMessage timedOut = message.withTaskStatus(ChatMessage::TaskStatus::timedOut, content);
    (*messages)[index] = timedOut;
    files->saveSessionMessages(record.sessionId, *messages, true);
    replaceInOpenChat(record, timedOut);
}

void ChatInFlightRecovery::replaceInOpenChat(const PersistedInFlightRun &record, const ChatMessage &message)
{
    ChatRuntimeState *runtime = m_chat.runtimeState();
    // The live list is keyed by agent, not by session, so it may belong to another of the agent's
    // chats. Without the session test this would search the wrong chat.
    if (m_chat.navigation()->selectedSessionId(record.agentId) != record.sessionId
        || !runtime->chatMessagesByAgent().contains(record.agentId))
        return;
    QList<ChatMessage> live = runtime->messages(record.agentId);
    if (const qsizetype i = ChatMessage::indexOf(live, record.msgId); i >= 0) {
        live[i] = message;
        runtime->setMessages(record.agentId, live);
    }
}

void ChatInFlightRecovery::recoverSingleInFlightRun(const PersistedInFlightRun &record)
{
    const std::optional<ChatMessage> message = storedReply(record);
    if (!message) {
        qCCritical(chatLog().category()).noquote()
            << QStringLiteral("recovery: session %1 or msg %2 not found, skipping")
                   .arg(ChatMessage::uuidText(record.sessionId), ChatMessage::uuidText(record.msgId));
        m_chat.inFlightRuns()->removeRuns(record.msgId);
        return;
    }
    // The reply was completed but its record outlived it, so there is nothing left to resume.
    if (ChatMessage::isFinished(message->taskStatus)) {
        m_chat.inFlightRuns()->removeRuns(record.msgId);
        return;
    }
    // The run has to be registered first, because the two calls after it are given just the
    // message id.
    rehydratePersistedRun(record);
    m_chat.scheduleBackgroundRunHardDeadline(record.msgId);
    m_chat.scheduleChatRunReconciliation(record.msgId);
}

std::optional<ChatMessage> ChatInFlightRecovery::storedReply(const PersistedInFlightRun &record)
{
    auto messages = m_chat.sessionFiles()->loadSessionMessages(record.sessionId);
    if (!messages)
        return std::nullopt;
    const qsizetype index = ChatMessage::indexOf(*messages, record.msgId);
    // A missing reply is not yet a failure: this lookup may insert a placeholder and save the chat
    // before returning it.
    return index >= 0 ? std::optional((*messages)[index]) : recreateLostReply(record, *messages);
}

// A reply that had no text yet when the app quit can be missing from its
// chat. It is put back only while the chat still ends with the user turn of
// the record's run; otherwise the user removed it and it stays removed.
std::optional<ChatMessage> ChatInFlightRecovery::recreateLostReply(const PersistedInFlightRun &record,
                                                                   QList<ChatMessage> &messages)
{
    const QString turnKey = record.runId.trimmed();
    const auto slot = lostReplySlot(messages, turnKey);
    if (!slot)
        return std::nullopt;
    const ChatMessage placeholder = lostReplyPlaceholder(record, turnKey);
    messages.insert(*slot, placeholder);
    m_chat.sessionFiles()->saveSessionMessages(record.sessionId, messages, false);
    chatLog().info(QStringLiteral("in_flight_placeholder_restored"),
                   {{QStringLiteral("messageId"), ChatMessage::uuidText(record.msgId)},
                    {QStringLiteral("session"), ChatMessage::uuidText(record.sessionId)}});

    // With another chat selected, the saved file is all that needs the placeholder.
    if (m_chat.navigation()->selectedSessionId(record.agentId) != record.sessionId)
        return placeholder;
    ChatRuntimeState *runtime = m_chat.runtimeState();
    QList<ChatMessage> live = runtime->messages(record.agentId);
    // The slot is worked out again, since the live list can differ in length from the stored one.
    // A live list that already has a reply after the turn gives no slot and is left alone.
    if (const auto liveSlot = lostReplySlot(live, turnKey)) {
        live.insert(*liveSlot, placeholder);
        runtime->setMessages(record.agentId, live);
    }
    return placeholder;
}

void ChatInFlightRecovery::rehydratePersistedRun(const PersistedInFlightRun &record)
{
    // A run already registered has newer state than the record and must not be overwritten.
    if (m_chat.taskState()->run(record.msgId))
        return;
    m_chat.taskState()->registerRun(rebuiltRun(record));
    m_chat.recomputeIsSendingMessage();
}
