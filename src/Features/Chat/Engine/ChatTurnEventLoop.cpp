/*
 * Reads a turn's event stream one event at a time and turns each event into changes of the run's
 * state, the visible draft or the finished reply. Connection changes take their own path; run
 * events are first matched to the turn by run id and session key, then bind an unbound run, then
 * go to the handler for their kind. Handlers share the turn: deltas replace its accumulated text,
 * activities move that text into the activity list and mark it as committed. A false result
 * travels back up to the loop and ends it.
 */
#include "Features/Chat/Engine/ChatTurnEventLoop.h"

#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/ChatLog.h"
#include "Features/Chat/Models/ChatReplyAssembly.h"
#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {

// Least gap in milliseconds between drafts pushed by deltas; drafts pushed by activities do not
// wait for it.
constexpr qint64 draftPushIntervalMs = 100;
// Compared with "greater than" before a probe, so a turn at 2 attempts may still probe and one at
// 3 may not.
constexpr int maxSendAttempts = 2;

QString kindText(GatewayChatEvent::Kind kind)
{
    // With no default label the compiler can warn when a new kind is added; the return after the
    // switch covers transport.
    switch (kind) {
    case GatewayChatEvent::Kind::delta:
        return QStringLiteral("delta");
    case GatewayChatEvent::Kind::final_:
        return QStringLiteral("final");
    case GatewayChatEvent::Kind::aborted:
        return QStringLiteral("aborted");
    case GatewayChatEvent::Kind::error:
        return QStringLiteral("error");
    case GatewayChatEvent::Kind::activity:
        return QStringLiteral("activity");
    case GatewayChatEvent::Kind::transport:
        break;
    }
    return QStringLiteral("transport");
}

// The turn's fields followed by its timings: since the send started and since the gateway answered it.
QList<LogField> withTimings(QList<LogField> fields, const ChatTurn &turn)
{
    fields.append({QStringLiteral("elapsed_from_send_ms"), elapsedText(turn.sendStarted)});
    fields.append({QStringLiteral("elapsed_after_ack_ms"), elapsedText(turn.outcomeAt)});
    return fields;
}

// An event without a session key matches no turn. Case is ignored, so "Agent:Main" and
// "agent:main" are the same key.
bool sameKey(const std::optional<QString> &eventKey, const QString &turnKey)
{
    return eventKey && eventKey->compare(turnKey, Qt::CaseInsensitive) == 0;
}

// An empty run id counts as unbound, just like a missing one.
bool isBound(const ChatRunState &run)
{
    return run.gatewayBinding.runId && !run.gatewayBinding.runId->isEmpty();
}

} // namespace

ChatTurnEventLoop::ChatTurnEventLoop(ChatViewModel &chat)
    : QObject(&chat)
    , m_chat(chat)
{
}

QCoro::Task<> ChatTurnEventLoop::runEventLoop(std::shared_ptr<ChatTurn> turn)
{
    QPointer<ChatTurnEventLoop> self(this);
    // This copy keeps the stream alive while next() is awaited, even if the turn's own pointer is
    // reset meanwhile.
    std::shared_ptr<GatewayChatEventStream> events = turn->events;
    if (!events)
        co_return;
    while (true) {
        auto receiving = events->next();
        std::optional<GatewayChatEvent> event = co_await std::move(receiving);
        // The object may be destroyed during the wait, so self is tested before any member is
        // used. A missing event means the stream has ended.
        if (!self || !event)
            co_return;
        auto handling = handleTurnEvent(turn, *event);
        const bool goOn = co_await std::move(handling);
        if (!self || !goOn)
            co_return;
    }
}

QCoro::Task<bool> ChatTurnEventLoop::handleTurnEvent(std::shared_ptr<ChatTurn> turn, GatewayChatEvent event)
{
    // Connection changes concern the turn whatever its run id, so they skip the matching that run
    // events go through.
    if (event.kind() == GatewayChatEvent::Kind::transport) {
        auto transport = handleTransport(turn, event.transportState());
        const bool goOn = co_await std::move(transport);
        co_return goOn;
    }
    co_return handleRunEvent(*turn, event);
}

bool ChatTurnEventLoop::acceptsEvent(ChatTurn &turn, const GatewayChatEvent &event)
{
    const QString eventRunId = event.runId().value_or(QString());
    const auto run = m_chat.taskState()->run(turn.replyMessageId);
    // A run that is not registered is treated like one that has no gateway run id yet.
    const bool unbound = !run || !isBound(*run);
    // The turn starts with its idempotency key as the run id. If the session's first event names
    // run "r7", currentRunId becomes "r7" and the event passes the test below; once the run is
    // bound, an event naming "r8" is turned away instead.
    if (unbound && sameKey(event.sessionKey(), turn.sessionKey) && eventRunId != turn.currentRunId)
        turn.currentRunId = eventRunId;

    if (eventRunId != turn.currentRunId)
        return false;
    // Activities may come without a session key, and then the run id alone decides. Other kinds
    // must carry the turn's key, and so must an activity that has one.
    return (event.kind() == GatewayChatEvent::Kind::activity && !event.sessionKey())
        || sameKey(event.sessionKey(), turn.sessionKey);
}

bool ChatTurnEventLoop::handleRunEvent(ChatTurn &turn, const GatewayChatEvent &event)
{
    // An event of another run is skipped with true, so the loop goes on waiting for this turn's
    // own events.
    if (!acceptsEvent(turn, event))
        return true;
    const QString eventRunId = event.runId().value_or(QString());
    // Binding comes before the handlers, so a run whose first sign of life is its final event is
    // still bound before it is finished.
    recordRunEventDelivery(turn, eventRunId);
    if (event.isTerminal()) {
        const auto current = m_chat.taskState()->run(turn.replyMessageId);
        // A run that is gone or already over must not be finished a second time, for example by an
        // aborted event that arrives after the stop has completed. The loop keeps reading until
        // the stream ends.
        if (!current || current->phase.isTerminal())
            return true;
    }
    logFirstGatewayEventIfNeeded(turn, kindText(event.kind()), eventRunId, event.sessionKey());
    return dispatchRunEvent(turn, event);
}

bool ChatTurnEventLoop::dispatchRunEvent(ChatTurn &turn, const GatewayChatEvent &event)
{
    using Kind = GatewayChatEvent::Kind;
    switch (event.kind()) {
    case Kind::delta:
        handleDelta(turn, event);
        return true;
    case Kind::final_:
        // A final does not by itself end the loop: handleFinal returns true when it found no text
        // to show.
        return handleFinal(turn, event);
    case Kind::aborted:
        handleAborted(turn, event.runId().value_or(QString()));
        return false;
    case Kind::error:
        handleError(turn, event);
        return false;
    case Kind::activity:
        handleActivity(turn, event);
        return true;
    case Kind::transport:
        break;
    }
    return true;
}

void ChatTurnEventLoop::handleAborted(const ChatTurn &turn, const QString &runId)
{
    qCInfo(turnLog()).noquote() << PhaseLog::formatFields(QStringLiteral("chat_aborted"),
                                                          withTimings({{QStringLiteral("runId"), runId}}, turn));
    // An abort ends through the cancelled finish and not through finishChatRun, which handles the
    // completed and failed outcomes here.
    m_chat.finishCancelledChatRun(turn.replyMessageId);
}

void ChatTurnEventLoop::handleError(const ChatTurn &turn, const GatewayChatEvent &event)
{
    const QString runId = event.runId().value_or(QString());
    qCCritical(turnLog()).noquote() << PhaseLog::formatFields(
        QStringLiteral("chat_error"),
        withTimings({{QStringLiteral("runId"), runId},
                     {QStringLiteral("message_len"), QString::number(event.message().size())}},
                    turn));
    // The activities gathered so far go along with the failure, while the partly streamed text is
    // not passed on.
    m_chat.finishChatRun(turn.replyMessageId, ChatRunTerminalOutcome::failed(event.message()), turn.activityEvents);
    qCCritical(turnLog()).noquote() << QStringLiteral("chat error: runId=%1, message=%2").arg(runId, event.message());
}

void ChatTurnEventLoop::handleDelta(ChatTurn &turn, const GatewayChatEvent &event)
{
    const QString runId = event.runId().value_or(QString());
    // Since a delta replaces the accumulated text as a whole, an empty one would wipe the reply
    // streamed so far.
    if (event.text().isEmpty()) {
        qCDebug(turnLog()).noquote() << QStringLiteral("chat delta: EMPTY text skipped, runId=%1").arg(runId);
        return;
    }
    m_chat.taskState()->applyRunEvent(turn.replyMessageId, ChatRunEvent::of(ChatRunEvent::Case::receivedDelta));
    if (!turn.sawDelta) {
        turn.sawDelta = true;
        qCInfo(turnLog()).noquote() << PhaseLog::formatFields(
            QStringLiteral("chat_first_delta"),
            withTimings({{QStringLiteral("runId"), runId},
                         {QStringLiteral("sessionKey"), event.sessionKey().value_or(QString())},
                         {QStringLiteral("text_len"), QString::number(event.text().size())}},
                        turn));
    }
    qCDebug(turnLog()).noquote() << QStringLiteral("chat delta: runId=%1, textLen=%2").arg(runId).arg(event.text().size());
    // A delta carries the whole reply so far.
    turn.accumulatedText = event.text();

    // The text is already stored above, so a skipped push loses nothing: with deltas at 0, 40 and
    // 120 ms the drafts appear at 0 and 120, and the later one includes the text of the one at 40.
    if (turn.lastVisibleUpdate && turn.lastVisibleUpdate->elapsed() < draftPushIntervalMs)
        return;
    turn.lastVisibleUpdate.emplace();
    turn.lastVisibleUpdate->start();
    if (!isDraftOpen(turn.replyMessageId))
        return;
    const QString progress =
        ChatReplyAssembly::uncommittedWorkingProgressText(turn.accumulatedText, turn.committedWorkingText);
    // Works on a copy, because the progress text is still growing. Stored in the turn, "Reading"
    // and then "Reading files" could each leave an entry; handleActivity stores the text once an
    // activity follows it.
    QList<ChatActivityEvent> draftActivity = turn.activityEvents;
    ChatReplyAssembly::appendProgressActivityText(progress, draftActivity);
    showDraft(turn, draftActivity);
}

bool ChatTurnEventLoop::handleFinal(ChatTurn &turn, const GatewayChatEvent &event)
{
    const QString runId = event.runId().value_or(QString());
    qCInfo(turnLog()).noquote() << PhaseLog::formatFields(
        QStringLiteral("chat_final"),
        withTimings({{QStringLiteral("runId"), runId},
                     {QStringLiteral("sessionKey"), event.sessionKey().value_or(QString())},
                     {QStringLiteral("text_len"), QString::number(event.text().size())},
                     {QStringLiteral("accumulated_len"), QString::number(turn.accumulatedText.size())},
                     {QStringLiteral("saw_delta"), turn.sawDelta ? QStringLiteral("1") : QStringLiteral("0")}},
                    turn));
    qCInfo(turnLog()).noquote() << QStringLiteral("chat final: runId=%1, textLen=%2, accumulatedLen=%3")
                                       .arg(runId)
                                       .arg(event.text().size())
                                       .arg(turn.accumulatedText.size());
    // The text of the final wins over the streamed one; a final without text falls back to what
    // the deltas brought.
    const QString text = event.text().isEmpty() ? turn.accumulatedText : event.text();
    const QString visible = ChatReplyAssembly::visibleAssistantText(text, turn.committedWorkingText);
    if (!visible.isEmpty()) {
        m_chat.finishChatRun(turn.replyMessageId, ChatRunTerminalOutcome::completed(visible), turn.activityEvents);
        // sendResetCommand in the turn runner clears the chat only when this is set, so it is set
        // only where a visible reply finished the run.
        turn.completed = true;
        return false;
    }
    // A final without text never completes a reply empty: ask the gateway what the run left.
    qCCritical(turnLog()).noquote() << PhaseLog::formatFields(QStringLiteral("chat_final_empty_reconcile"),
                                                              {{QStringLiteral("runId"), runId}});
    m_chat.taskState()->applyRunEvent(turn.replyMessageId, ChatRunEvent::of(ChatRunEvent::Case::transportReconnected));
    m_chat.scheduleChatRunReconciliation(turn.replyMessageId);
    // The run is still open, so the loop keeps listening while the reconciliation is under way.
    return true;
}

void ChatTurnEventLoop::handleActivity(ChatTurn &turn, const GatewayChatEvent &event)
{
    const GatewayActivityEvent &activity = event.activityEvent();
    if (!turn.firstActivityLogged) {
        turn.firstActivityLogged = true;
        qCInfo(turnLog()).noquote() << PhaseLog::formatFields(
            QStringLiteral("chat_first_activity"),
            withTimings({{QStringLiteral("runId"), event.runId().value_or(QString())},
                         {QStringLiteral("kind"), GatewayActivityEvent::rawValue(activity.kind)}},
                        turn));
    }
    // An activity delivered again is dropped before it can commit text or redraw the draft.
    if (turn.seenActivityKeys.contains(activity.dedupeKey))
        return;
    turn.seenActivityKeys.insert(activity.dedupeKey);
    const QString progress =
        ChatReplyAssembly::uncommittedWorkingProgressText(turn.accumulatedText, turn.committedWorkingText);
    // Text streamed before an activity was a remark on the way, not the answer. It is handed to
    // the activity list ahead of the activity it led up to, and the committed mark then covers
    // everything accumulated so far, so the same text is not taken as progress again.
    if (!progress.isEmpty()) {
        ChatReplyAssembly::appendProgressActivityText(progress, turn.activityEvents);
        turn.committedWorkingText = turn.accumulatedText;
    }
    ChatReplyAssembly::mergeActivityEvent(activity, turn.activityEvents);
    // Activities redraw at once and leave the delta timer as it is.
    if (isDraftOpen(turn.replyMessageId))
        showDraft(turn, turn.activityEvents);
}

// The activity list is a parameter because a delta shows a temporary copy with unfinished progress
// text, while an activity shows the list stored in the turn.
void ChatTurnEventLoop::showDraft(const ChatTurn &turn, const QList<ChatActivityEvent> &activity)
{
    m_chat.updateActiveStreamState(turn.replyMessageId,
                                   ChatReplyAssembly::visibleAssistantText(turn.accumulatedText,
                                                                           turn.committedWorkingText),
                                   activity);
}

// Only the connected state goes beyond updating the run: it probes for the turn, then asks for a
// reconciliation. The other states keep the loop alive, so a lost connection alone does not end
// the turn.
QCoro::Task<bool> ChatTurnEventLoop::handleTransport(std::shared_ptr<ChatTurn> turn, GatewayConnectionState state)
{
    QPointer<ChatTurnEventLoop> self(this);
    const QUuid messageId = turn->replyMessageId;
    TaskActivityState *tasks = m_chat.taskState();
    using Kind = GatewayConnectionState::Kind;
    switch (state.kind) {
    case Kind::reconnecting:
        tasks->applyRunEvent(messageId, ChatRunEvent::transportReconnecting(state.attempt, state.maxAttempts));
        co_return true;
    case Kind::recoveryExhausted:
        tasks->applyRunEvent(messageId, ChatRunEvent::recoveryExhausted(state.attempt));
        co_return true;
    case Kind::connecting:
        tasks->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::retryRequested));
        co_return true;
    // Leaves the run's state as it is and waits for the next change of the connection.
    case Kind::disconnected:
        co_return true;
    case Kind::connected:
        break;
    }
    // The probe comes before the reconciliation, because it may bind the run to a gateway run id
    // that the reconciliation can then work with.
    auto probing = probeAfterReconnect(turn);
    const bool goOn = co_await std::move(probing);
    if (!self || !goOn)
        co_return false;
    m_chat.taskState()->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::transportReconnected));
    m_chat.scheduleChatRunReconciliation(messageId);
    co_return true;
}

// Sends an unbound turn again after a reconnection. True means the loop may go on, also when there
// was nothing to probe; false means this object is gone, or the run ended or changed during the
// wait.
QCoro::Task<bool> ChatTurnEventLoop::probeAfterReconnect(std::shared_ptr<ChatTurn> turn)
{
    QPointer<ChatTurnEventLoop> self(this);
    std::shared_ptr<ChatGatewayPort> gateway = m_chat.gatewayPort();
    const QUuid messageId = turn->replyMessageId;
    const auto run = m_chat.taskState()->run(messageId);
    if (!run || run->phase.isTerminal())
        co_return true;
    // A bound run is already known to the gateway, and a cancelled one must not be started again.
    // The gateway also has to allow a probe for the process epoch captured when the run was
    // registered.
    if (isBound(*run) || run->cancellationRequested || turn->sendAttempts > maxSendAttempts
        || !gateway->allowsChatSendProbe(run->gatewayBinding.processEpoch))
        co_return true;

    // Uses the turn's own idempotency key and not a new one, so the gateway can tell a repeat from
    // a second message.
    auto probe = gateway->chatSend(turn->sessionKey, turn->outgoingMessage, turn->idempotencyKey,
                                   turn->inlineAttachments, turn->lastThinkingValue,
                                   GatewayChatSendMode::probe(run->gatewayBinding.processEpoch));
    const GatewayChatSendResult result = co_await std::move(probe);
    if (!self)
        co_return false;
    // The state is read again because the run may have ended during the wait, or may now belong to
    // another send; its key and session must still be those of this turn.
    const auto after = m_chat.taskState()->run(messageId);
    if (!after || after->phase.isTerminal() || after->gatewayBinding.idempotencyKey != turn->idempotencyKey
        || after->gatewayBinding.sessionKey != turn->sessionKey)
        co_return false;
    // Any other result leaves the run unbound, so a later reconnection may probe again while
    // attempts remain.
    if (result.kind == GatewayChatSendResult::Kind::acknowledged) {
        turn->currentRunId = result.runId;
        bindRun(*gateway, *turn, result.runId);
    }
    // Counts the probe whatever its result, which is what bounds the number of resends.
    ++turn->sendAttempts;
    co_return true;
}

void ChatTurnEventLoop::recordRunEventDelivery(ChatTurn &turn, const QString &eventRunId)
{
    if (eventRunId != turn.currentRunId)
        return;
    const auto run = m_chat.taskState()->run(turn.replyMessageId);
    // A run is bound by events at most once: later events find it bound and leave the subscription
    // alone.
    if (!run || run->phase.isTerminal() || isBound(*run))
        return;
    bindRun(*m_chat.gateway(), turn, eventRunId);
}

void ChatTurnEventLoop::bindRun(ChatGatewayPort &gateway, const ChatTurn &turn, const QString &runId)
{
    gateway.bindEventSubscription(turn.subscriberId, runId, turn.sessionKey);
    m_chat.taskState()->bindGatewayRun(turn.replyMessageId, runId);
    // The run is read after the binding, so the copy that is recorded carries the new run id.
    if (const auto bound = m_chat.taskState()->run(turn.replyMessageId))
        m_chat.registerInFlightRun(*bound, std::nullopt);
}

void ChatTurnEventLoop::logFirstGatewayEventIfNeeded(ChatTurn &turn, const QString &kind, const QString &eventRunId,
                                                     const std::optional<QString> &eventSessionKey)
{
    // One entry per turn. The caller gets here after it has dropped foreign and late terminal
    // events, so those are not logged as the first.
    if (turn.firstEventLogged)
        return;
    turn.firstEventLogged = true;
    qCInfo(turnLog()).noquote() << PhaseLog::formatFields(
        QStringLiteral("chat_first_event"),
        withTimings({{QStringLiteral("kind"), kind},
                     {QStringLiteral("runId"), eventRunId},
                     {QStringLiteral("sessionKey"), eventSessionKey.value_or(QStringLiteral("nil"))}},
                    turn));
}

// A reply that was removed or cancelled takes no more drafts, though late events still update the
// turn's own text and activities.
bool ChatTurnEventLoop::isDraftOpen(const QUuid &messageId) const
{
    const auto message = m_chat.findMessage(messageId);
    return message && message->taskStatus != ChatMessage::TaskStatus::cancelled;
}
