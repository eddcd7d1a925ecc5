// The events of one turn's run, from the acknowledgement to its end: the
// streaming draft, tool activity, the final reply, and resends after a
// reconnection of a turn that was never bound.
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/ChatLog.h"
#include "Features/Chat/Models/ChatReplyAssembly.h"
#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/State/TaskActivityState.h"

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>

namespace {

// Minimum gap in milliseconds between two pushes of the streaming draft to the chat; deltas
// arriving sooner still update the turn's accumulated text.
constexpr qint64 draftPushIntervalMs = 100;
constexpr int maxSendAttempts = 2;

// Names an event kind for the log lines. The switch has no default, so a compiler that checks enum
// switches can point out a newly added kind; transport breaks out to the shared return at the end.
// handleTurnEvent deals with transport events before it asks for a name.
QString kindText(GatewayChatEvent::Kind kind)
{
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

// Compares session keys without regard to case, so "Agent:Main" matches "agent:main". An event
// without a key never matches; callers that accept keyless events must test for that themselves.
bool sameKey(const std::optional<QString> &eventKey, const QString &turnKey)
{
    return eventKey && eventKey->compare(turnKey, Qt::CaseInsensitive) == 0;
}

} // namespace

// Takes events one at a time: the next one is not requested until the previous one is fully
// handled, including a resend that waits for the gateway. The loop ends when the stream yields no
// event, when a handler returns false, or when the controller is gone. The turn is held by shared
// pointer so that it outlives every suspension.
QCoro::Task<> ChatViewModel::runEventLoop(std::shared_ptr<ChatTurn> turn)
{
    QPointer<ChatViewModel> self(this);
    std::shared_ptr<GatewayChatEventStream> events = turn->events;
    if (!events)
        co_return;
    while (true) {
        auto receiving = events->next();
        std::optional<GatewayChatEvent> event = co_await std::move(receiving);
        // The controller may be destroyed while the coroutine is suspended, so self is tested
        // before any member is touched. The same check follows the other waits here.
        if (!self || !event)
            co_return;
        auto handling = handleTurnEvent(turn, *event);
        const bool goOn = co_await std::move(handling);
        if (!self || !goOn)
            co_return;
    }
}

// Filters and dispatches one event; true keeps the loop listening, false ends it. Ignored events
// return true, because an event for another run says nothing about this one. The event is taken by
// value since the coroutine can suspend while handling it.
QCoro::Task<bool> ChatViewModel::handleTurnEvent(std::shared_ptr<ChatTurn> turn, GatewayChatEvent event)
{
    using Kind = GatewayChatEvent::Kind;
    const QUuid messageId = turn->replyMessageId;
    if (event.kind() == Kind::transport) {
        auto transport = handleTransport(turn, event.transportState());
        const bool goOn = co_await std::move(transport);
        co_return goOn;
    }

    const QString eventRunId = event.runId().value_or(QString());
    const auto run = m_taskState->run(messageId);
    const bool unbound = !run || !run->gatewayBinding.runId || run->gatewayBinding.runId->isEmpty();
    // Until the run is bound, the session key alone identifies the turn, so the run id the event
    // brings is adopted. With current id "a" and a matching event for "b", the turn follows "b"
    // from here on. Once bound, this step is skipped and an event for "b" is dropped by the next
    // check.
    if (unbound && sameKey(event.sessionKey(), turn->sessionKey) && eventRunId != turn->currentRunId)
        turn->currentRunId = eventRunId;

    if (eventRunId != turn->currentRunId)
        co_return true;
    // Activity events may arrive without a session key; the run id matched above then has to
    // suffice. An activity event carrying a different key is still rejected, as is a delta or
    // final with no key.
    const bool keyAccepted = (event.kind() == Kind::activity && !event.sessionKey())
                          || sameKey(event.sessionKey(), turn->sessionKey);
    if (!keyAccepted)
        co_return true;

    // Must come after both filters, because it can bind the run to this event's id.
    recordRunEventDelivery(*turn, eventRunId);
    if (event.isTerminal()) {
        // The run is looked up again after the delivery step. A terminal event for a run that has
        // already ended, or is no longer tracked, is dropped so that the run is not finished a
        // second time.
        const auto current = m_taskState->run(messageId);
        if (!current || current->phase.isTerminal())
            co_return true;
    }
    logFirstGatewayEventIfNeeded(*turn, kindText(event.kind()), eventRunId, event.sessionKey());

    switch (event.kind()) {
    case Kind::delta:
        handleDelta(*turn, event);
        co_return true;
    case Kind::final_:
        co_return handleFinal(*turn, event);
    case Kind::aborted:
        qCInfo(turnLog()).noquote() << QStringLiteral("phase=chat_aborted runId=%1 elapsed_from_send_ms=%2 "
                                                      "elapsed_after_ack_ms=%3")
                                           .arg(eventRunId, elapsedText(turn->sendStarted),
                                                elapsedText(turn->outcomeAt));
        // An abort reported by the gateway ends the run through the same method as a local stop,
        // not through finishChatRun.
        finishCancelledChatRun(messageId);
        co_return false;
    case Kind::error:
        qCCritical(turnLog()).noquote() << QStringLiteral("phase=chat_error runId=%1 message_len=%2 "
                                                          "elapsed_from_send_ms=%3 elapsed_after_ack_ms=%4")
                                               .arg(eventRunId)
                                               .arg(event.message().size())
                                               .arg(elapsedText(turn->sendStarted), elapsedText(turn->outcomeAt));
        finishChatRun(messageId, ChatRunTerminalOutcome::failed(event.message()), turn->activityEvents);
        qCCritical(turnLog()).noquote() << QStringLiteral("chat error: runId=%1, message=%2").arg(eventRunId,
                                                                                                 event.message());
        co_return false;
    case Kind::activity:
        handleActivity(*turn, event);
        co_return true;
    case Kind::transport:
        break;
    }
    co_return true;
}

// Keeps the newest text on every non-empty delta but pushes it to the chat at a limited rate. Text
// held back by the limit is not lost: the next push, activity event or final works from
// accumulatedText.
void ChatViewModel::handleDelta(ChatTurn &turn, const GatewayChatEvent &event)
{
    const QString runId = event.runId().value_or(QString());
    if (event.text().isEmpty()) {
        qCDebug(turnLog()).noquote() << QStringLiteral("chat delta: EMPTY text skipped, runId=%1").arg(runId);
        return;
    }
    // Applied before the rate limit, so the run state learns of each non-empty delta even when the
    // chat is not redrawn.
    m_taskState->applyRunEvent(turn.replyMessageId, ChatRunEvent::of(ChatRunEvent::Case::receivedDelta));
    if (!turn.sawDelta) {
        turn.sawDelta = true;
        qCInfo(turnLog()).noquote() << QStringLiteral("phase=chat_first_delta runId=%1 sessionKey=%2 text_len=%3 "
                                                      "elapsed_from_send_ms=%4 elapsed_after_ack_ms=%5")
                                           .arg(runId, event.sessionKey().value_or(QString()))
                                           .arg(event.text().size())
                                           .arg(elapsedText(turn.sendStarted), elapsedText(turn.outcomeAt));
    }
    qCDebug(turnLog()).noquote() << QStringLiteral("chat delta: runId=%1, textLen=%2").arg(runId).arg(event.text().size());
    // A delta carries the whole reply so far.
    turn.accumulatedText = event.text();

    // With deltas at 0, 40 and 120 ms, the first and third are pushed and the second is only
    // stored. The timer restarts on a push, so a steady flow of deltas cannot postpone the draft
    // indefinitely.
    if (turn.lastVisibleUpdate && turn.lastVisibleUpdate->elapsed() < draftPushIntervalMs)
        return;
    turn.lastVisibleUpdate.emplace();
    turn.lastVisibleUpdate->start();
    if (!isDraftOpen(turn.replyMessageId))
        return;
    const QString progress =
        ChatReplyAssembly::uncommittedWorkingProgressText(turn.accumulatedText, turn.committedWorkingText);
    // Works on a copy: the progress text is still growing, and each push shows its latest form. It
    // enters the turn's own activity list only when handleActivity commits it.
    QList<ChatActivityEvent> draftActivity = turn.activityEvents;
    ChatReplyAssembly::appendProgressActivityText(progress, draftActivity);
    updateActiveStreamState(turn.replyMessageId,
                            ChatReplyAssembly::visibleAssistantText(turn.accumulatedText, turn.committedWorkingText),
                            draftActivity);
}

// Finishes the run with the final's text, or with the accumulated text when the final carries
// none. Returns false when the run was completed, and true when the outcome still has to be
// reconciled.
bool ChatViewModel::handleFinal(ChatTurn &turn, const GatewayChatEvent &event)
{
    const QString runId = event.runId().value_or(QString());
    qCInfo(turnLog()).noquote() << QStringLiteral("phase=chat_final runId=%1 sessionKey=%2 text_len=%3 "
                                                  "accumulated_len=%4 saw_delta=%5 elapsed_from_send_ms=%6 "
                                                  "elapsed_after_ack_ms=%7")
                                       .arg(runId, event.sessionKey().value_or(QString()))
                                       .arg(event.text().size())
                                       .arg(turn.accumulatedText.size())
                                       .arg(turn.sawDelta ? 1 : 0)
                                       .arg(elapsedText(turn.sendStarted), elapsedText(turn.outcomeAt));
    qCInfo(turnLog()).noquote() << QStringLiteral("chat final: runId=%1, textLen=%2, accumulatedLen=%3")
                                       .arg(runId)
                                       .arg(event.text().size())
                                       .arg(turn.accumulatedText.size());
    const QString text = event.text().isEmpty() ? turn.accumulatedText : event.text();
    const QString visible = ChatReplyAssembly::visibleAssistantText(text, turn.committedWorkingText);
    // The test is on the visible text, after the committed working text has been taken into
    // account, rather than on the raw text.
    if (!visible.isEmpty()) {
        finishChatRun(turn.replyMessageId, ChatRunTerminalOutcome::completed(visible), turn.activityEvents);
        turn.completed = true;
        return false;
    }
    // A final without text never completes a reply empty: ask the gateway what the run left.
    qCCritical(turnLog()).noquote() << QStringLiteral("phase=chat_final_empty_reconcile runId=%1").arg(runId);
    m_taskState->applyRunEvent(turn.replyMessageId, ChatRunEvent::of(ChatRunEvent::Case::transportReconnected));
    scheduleChatRunReconciliation(turn.replyMessageId);
    // The loop keeps listening while reconciliation is under way.
    return true;
}

// Records a tool activity once and moves the text streamed before it into the activity list, so
// the list keeps the order in which things happened.
void ChatViewModel::handleActivity(ChatTurn &turn, const GatewayChatEvent &event)
{
    const GatewayActivityEvent &activity = event.activityEvent();
    if (!turn.firstActivityLogged) {
        turn.firstActivityLogged = true;
        qCInfo(turnLog()).noquote() << QStringLiteral("phase=chat_first_activity runId=%1 kind=%2 "
                                                      "elapsed_from_send_ms=%3 elapsed_after_ack_ms=%4")
                                           .arg(event.runId().value_or(QString()),
                                                GatewayActivityEvent::rawValue(activity.kind),
                                                elapsedText(turn.sendStarted), elapsedText(turn.outcomeAt));
    }
    // A repeated event with a known dedupe key is ignored entirely, which also keeps it from
    // committing text a second time.
    if (turn.seenActivityKeys.contains(activity.dedupeKey))
        return;
    turn.seenActivityKeys.insert(activity.dedupeKey);
    const QString progress =
        ChatReplyAssembly::uncommittedWorkingProgressText(turn.accumulatedText, turn.committedWorkingText);
    // The progress text goes in before the activity is merged. Marking all accumulated text as
    // committed makes it the baseline for later calls: if 80 characters had streamed, the
    // following deltas and the final are measured against those 80.
    if (!progress.isEmpty()) {
        ChatReplyAssembly::appendProgressActivityText(progress, turn.activityEvents);
        turn.committedWorkingText = turn.accumulatedText;
    }
    ChatReplyAssembly::mergeActivityEvent(activity, turn.activityEvents);
    if (isDraftOpen(turn.replyMessageId))
        updateActiveStreamState(turn.replyMessageId,
                                ChatReplyAssembly::visibleAssistantText(turn.accumulatedText,
                                                                        turn.committedWorkingText),
                                turn.activityEvents);
}

// Maps a connection change onto the run. Every state except connected only updates the run, or
// leaves it alone, and keeps the loop going; connected may resend the turn and then reconciles it.
QCoro::Task<bool> ChatViewModel::handleTransport(std::shared_ptr<ChatTurn> turn, GatewayConnectionState state)
{
    QPointer<ChatViewModel> self(this);
    const QUuid messageId = turn->replyMessageId;
    using Kind = GatewayConnectionState::Kind;
    switch (state.kind) {
    case Kind::reconnecting:
        m_taskState->applyRunEvent(messageId, ChatRunEvent::transportReconnecting(state.attempt, state.maxAttempts));
        co_return true;
    case Kind::recoveryExhausted:
        m_taskState->applyRunEvent(messageId, ChatRunEvent::recoveryExhausted(state.attempt));
        co_return true;
    case Kind::connecting:
        m_taskState->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::retryRequested));
        co_return true;
    case Kind::disconnected:
        co_return true;
    case Kind::connected:
        break;
    }
    // The probe comes before reconciliation because it can bind the run id of a turn whose send
    // was never acknowledged.
    auto probing = probeAfterReconnect(turn);
    const bool goOn = co_await std::move(probing);
    if (!self || !goOn)
        co_return false;
    m_taskState->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::transportReconnected));
    scheduleChatRunReconciliation(messageId);
    co_return true;
}

// Resends a turn that has no run id after a reconnection. True means the caller may go on to
// reconcile, also when no resend was needed or allowed; false means the controller is gone, or the
// run ended or was rebound during the wait, and this turn's event loop must stop.
QCoro::Task<bool> ChatViewModel::probeAfterReconnect(std::shared_ptr<ChatTurn> turn)
{
    QPointer<ChatViewModel> self(this);
    // This copy keeps the port alive across the wait, even if setGatewayPort replaces it
    // meanwhile.
    std::shared_ptr<ChatGatewayPort> gateway = m_gateway;
    const QUuid messageId = turn->replyMessageId;
    const auto run = m_taskState->run(messageId);
    if (!run || run->phase.isTerminal())
        co_return true;
    const bool bound = run->gatewayBinding.runId && !run->gatewayBinding.runId->isEmpty();
    if (bound || run->cancellationRequested || turn->sendAttempts > maxSendAttempts
        || !gateway->allowsChatSendProbe(run->gatewayBinding.processEpoch))
        co_return true;

    // Reuses the turn's idempotency key, message and attachments, so the request stands for the
    // same send rather than a new one.
    auto probe = gateway->chatSend(turn->sessionKey, turn->outgoingMessage, turn->idempotencyKey,
                                   turn->inlineAttachments, turn->lastThinkingValue,
                                   GatewayChatSendMode::probe(run->gatewayBinding.processEpoch));
    const GatewayChatSendResult result = co_await std::move(probe);
    if (!self)
        co_return false;
    // The run may have changed during the wait, so its state and both keys are checked again
    // before the answer is applied to it.
    const auto after = m_taskState->run(messageId);
    if (!after || after->phase.isTerminal() || after->gatewayBinding.idempotencyKey != turn->idempotencyKey
        || after->gatewayBinding.sessionKey != turn->sessionKey)
        co_return false;
    if (result.kind == GatewayChatSendResult::Kind::acknowledged) {
        turn->currentRunId = result.runId;
        gateway->bindEventSubscription(turn->subscriberId, result.runId, turn->sessionKey);
        m_taskState->bindGatewayRun(messageId, result.runId);
        // Read again after binding, so that the registered record carries the new run id.
        if (const auto bound = m_taskState->run(messageId))
            registerInFlightRun(*bound, std::nullopt);
    }
    // Counted whether or not the gateway acknowledged the send; the early exits above do not
    // count.
    ++turn->sendAttempts;
    co_return true;
}

// Lets an arriving event stand in for a missing acknowledgement: it binds the subscription and the
// run to the event's id, then registers the run as in flight. A run that is bound, ended or
// unknown is left untouched, so this takes effect once per binding.
void ChatViewModel::recordRunEventDelivery(ChatTurn &turn, const QString &eventRunId)
{
    if (eventRunId != turn.currentRunId)
        return;
    const auto run = m_taskState->run(turn.replyMessageId);
    if (!run || run->phase.isTerminal() || (run->gatewayBinding.runId && !run->gatewayBinding.runId->isEmpty()))
        return;
    m_gateway->bindEventSubscription(turn.subscriberId, eventRunId, turn.sessionKey);
    m_taskState->bindGatewayRun(turn.replyMessageId, eventRunId);
    if (const auto bound = m_taskState->run(turn.replyMessageId))
        registerInFlightRun(*bound, std::nullopt);
}

// Logs only the first event that passed the filters in handleTurnEvent; a missing session key is
// written as "nil".
void ChatViewModel::logFirstGatewayEventIfNeeded(ChatTurn &turn, const QString &kind, const QString &eventRunId,
                                                 const std::optional<QString> &eventSessionKey)
{
    if (turn.firstEventLogged)
        return;
    turn.firstEventLogged = true;
    qCInfo(turnLog()).noquote() << QStringLiteral("phase=chat_first_event kind=%1 runId=%2 sessionKey=%3 "
                                                  "elapsed_from_send_ms=%4 elapsed_after_ack_ms=%5")
                                       .arg(kind, eventRunId, eventSessionKey.value_or(QStringLiteral("nil")),
                                            elapsedText(turn.sendStarted), elapsedText(turn.outcomeAt));
}

// Guards draft updates, so a late delta or activity cannot write into a cancelled reply. A message
// that is not found counts as closed; every status other than cancelled counts as open.
bool ChatViewModel::isDraftOpen(const QUuid &messageId) const
{
    const auto message = findMessage(messageId);
    return message && message->taskStatus != ChatMessage::TaskStatus::cancelled;
}
