// The in-flight run file and the take-up of its runs at launch.
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Features/Chat/ChatLog.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatNavigationPort.h"
#include "Features/Chat/ViewModels/ChatSessionFiles.h"

#include "Platform/PhaseLog.h"

#include <QCoroTimer>
#include <QLoggingCategory>

namespace {

// Just after the user turn sent with `turnKey`, when no assistant message
// follows it; nothing otherwise.
std::optional<qsizetype> lostReplySlot(const QList<ChatMessage> &messages, const QString &turnKey)
{
    // The scan runs from the newest message back, so a reply met before the turn means the turn
    // was answered or overtaken. For [user A, assistant, user B], the key of B gives 3, while the
    // key of A meets the assistant message at 1 and gives nothing. Other messages after the turn
    // are passed over.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages[i].role == ChatMessage::ChatRole::assistant)
            return std::nullopt;
        // The role is tested first because a reply can carry the key of its own turn, as the
        // placeholder below does, and must not be taken for the user turn.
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
    // The recorded id is reused because the run, its deadline and its reconciliation are all keyed
    // by it.
    placeholder.id = record.msgId;
    placeholder.role = ChatMessage::ChatRole::assistant;
    placeholder.agentId = record.agentId;
    placeholder.agentEmoji = record.agentEmoji;
    placeholder.taskStatus = ChatMessage::TaskStatus::loading;
    placeholder.timestamp = record.startedAt;
    placeholder.idempotencyKey = turnKey;
    return placeholder;
}

// The hour is fixed in the text; it does not follow backgroundRunLifetimeSeconds, which decides
// when a record counts as stale.
const char *const kStaleNotice = "Task started over an hour ago and result is no longer recoverable. Please re-send.";

} // namespace

void ChatViewModel::registerInFlightRun(const ChatRunState &run, const std::optional<QString> &agentEmoji)
{
    m_inFlightRuns->registerRun(run, agentEmoji);
}

// Sorts the stored records by age and hands them to recoverInFlightRuns. With no records it
// returns early, and inFlightRecoveryFinished is not emitted.
void ChatViewModel::recoverInFlightRunsOnLaunch()
{
    const QList<PersistedInFlightRun> records = m_inFlightRuns->read();
    if (records.isEmpty())
        return;
    // A record exactly at the limit is still recoverable: with a limit of 10:00:00, a start at
    // 10:00:00 is taken up and one at 09:59:59 is stale.
    const QDateTime limit = now().addSecs(-backgroundRunLifetimeSeconds);
    QList<PersistedInFlightRun> recoverable;
    QList<PersistedInFlightRun> stale;
    for (const PersistedInFlightRun &record : records)
        (record.startedAt >= limit ? recoverable : stale).append(record);
    qCInfo(chatLog().category()).noquote()
        << QStringLiteral("In-flight recovery: %1 recoverable, %2 stale").arg(recoverable.size()).arg(stale.size());
    recoverInFlightRuns(stale, recoverable);
}

// The lists are taken by value because the caller's locals are gone once this coroutine resumes.
QCoro::Task<> ChatViewModel::recoverInFlightRuns(QList<PersistedInFlightRun> stale,
                                                 QList<PersistedInFlightRun> recoverable)
{
    QPointer<ChatViewModel> self(this);
    // Recovery runs after the dashboard's construction has returned.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The view model can be destroyed while the timer is pending, so no member may be touched
    // before this test.
    if (!self)
        co_return;
    // The record goes even when markEntryTimedOut found nothing to mark, so a stale run is handled
    // at one launch and not again at the next.
    for (const PersistedInFlightRun &record : stale) {
        markEntryTimedOut(record);
        m_inFlightRuns->removeRuns(record.msgId);
    }
    for (const PersistedInFlightRun &record : recoverable)
        recoverSingleInFlightRun(record);
    // Recoverable runs have been scheduled by now, not settled; a listener cannot take this signal
    // to mean that their replies are final.
    Q_EMIT inFlightRecoveryFinished();
}

// Changes the stored session first, then the copy in memory if that session is the selected one.
void ChatViewModel::markEntryTimedOut(const PersistedInFlightRun &record)
{
    auto messages = m_sessionFiles->loadSessionMessages(record.sessionId);
    // A session that cannot be loaded and a reply that is not in it both give -1 and end the same
    // way.
    const qsizetype index = messages ? ChatMessage::indexOf(*messages, record.msgId) : -1;
    if (index < 0 || ChatMessage::isFinished((*messages)[index].taskStatus))
        return;

    const ChatMessage &message = (*messages)[index];
    const QString text = notice(kStaleNotice);
    // Partial text is kept above the notice: "Half" becomes "Half", a rule, then the quoted
    // notice. An empty reply gets the bare notice, without the warning sign.
    const QString content =
        message.content.isEmpty() ? text : message.content + QStringLiteral("\n\n---\n> ⚠️ ") + text;
    // Built as a separate value before the slot is overwritten, since message refers into that
    // same slot.
    const ChatMessage timedOut = message.withTaskStatus(ChatMessage::TaskStatus::timedOut, content);
    (*messages)[index] = timedOut;
    m_sessionFiles->saveSessionMessages(record.sessionId, *messages, true);

    // For a session that is not selected, or an agent with no list in memory, the stored change is
    // all there is to do.
    if (m_navigation->selectedSessionId(record.agentId) != record.sessionId
        || !m_runtimeState->chatMessagesByAgent().contains(record.agentId))
        return;
    QList<ChatMessage> live = m_runtimeState->messages(record.agentId);
    if (const qsizetype i = ChatMessage::indexOf(live, record.msgId); i >= 0) {
        live[i] = timedOut;
        m_runtimeState->setMessages(record.agentId, live);
    }
}

// Ends in one of three ways: the record is dropped because there is no reply to fill, dropped
// because the reply is already finished, or turned back into a tracked run.
void ChatViewModel::recoverSingleInFlightRun(const PersistedInFlightRun &record)
{
    auto messages = m_sessionFiles->loadSessionMessages(record.sessionId);
    std::optional<ChatMessage> message;
    if (messages) {
        const qsizetype index = ChatMessage::indexOf(*messages, record.msgId);
        // recreateLostReply also inserts into the loaded list and saves it; it is tried only when
        // the session itself could be loaded.
        message = index >= 0 ? std::optional((*messages)[index]) : recreateLostReply(record, *messages);
    }
    if (!message) {
        qCCritical(chatLog().category()).noquote()
            << QStringLiteral("recovery: session %1 or msg %2 not found, skipping")
                   .arg(ChatMessage::uuidText(record.sessionId), ChatMessage::uuidText(record.msgId));
        m_inFlightRuns->removeRuns(record.msgId);
        return;
    }
    if (ChatMessage::isFinished(message->taskStatus)) {
        m_inFlightRuns->removeRuns(record.msgId);
        return;
    }
    // The run must be registered before the two calls below. Both look it up by message id:
    // without it the first would cancel the deadline and the second would return at once.
    rehydratePersistedRun(record);
    scheduleBackgroundRunHardDeadline(record.msgId);
    scheduleChatRunReconciliation(record.msgId);
}

// A reply that had no text yet when the app quit can be missing from its
// chat. It is put back only while the chat still ends with the user turn of
// the record's run; otherwise the user removed it and it stays removed.
std::optional<ChatMessage> ChatViewModel::recreateLostReply(const PersistedInFlightRun &record,
                                                            QList<ChatMessage> &messages)
{
    const QString turnKey = record.runId.trimmed();
    const auto slot = lostReplySlot(messages, turnKey);
    if (!slot)
        return std::nullopt;
    const ChatMessage placeholder = lostReplyPlaceholder(record, turnKey);
    messages.insert(*slot, placeholder);
    m_sessionFiles->saveSessionMessages(record.sessionId, messages, false);
    chatLog().info(QStringLiteral("in_flight_placeholder_restored"),
                   {{QStringLiteral("messageId"), ChatMessage::uuidText(record.msgId)},
                    {QStringLiteral("session"), ChatMessage::uuidText(record.sessionId)}});

    // The placeholder is returned even if the chat is not open, because the caller needs an
    // unfinished reply to go on with the recovery.
    if (m_navigation->selectedSessionId(record.agentId) != record.sessionId)
        return placeholder;
    QList<ChatMessage> live = m_runtimeState->messages(record.agentId);
    // The slot is worked out again because the list in memory may differ from the stored one; if
    // it already shows a later assistant message, nothing is inserted.
    if (const auto liveSlot = lostReplySlot(live, turnKey)) {
        live.insert(*liveSlot, placeholder);
        m_runtimeState->setMessages(record.agentId, live);
    }
    return placeholder;
}

void ChatViewModel::rehydratePersistedRun(const PersistedInFlightRun &record)
{
    // A run that is already tracked is newer than the record and keeps its state.
    if (m_taskState->run(record.msgId))
        return;
    ChatRunState run;
    run.identity = {record.msgId, record.agentId, record.sessionId};
    run.startedAt = record.startedAt;
    run.executionKind = ChatRunExecutionKind::conversation;
    run.gatewayBinding.sessionKey = record.sessionKey;
    run.gatewayBinding.idempotencyKey = record.runId;
    run.gatewayBinding.startedAt = record.startedAt;
    // A record without the flag counts as acknowledged; an explicit false leaves runId unset. The
    // lookup id is the same string either way, but reconciliation then reports a send failure,
    // after a grace period, if the gateway knows no such run.
    if (record.deliveryAcknowledged.value_or(true))
        run.gatewayBinding.runId = record.runId;
    // Background placement is what makes scheduleBackgroundRunHardDeadline set a deadline instead
    // of cancelling it.
    run.placement = ChatRunPlacement::background;
    run.phase = ChatRunPhase::of(ChatRunPhase::Case::reconciling);
    m_taskState->registerRun(run);
    recomputeIsSendingMessage();
}
