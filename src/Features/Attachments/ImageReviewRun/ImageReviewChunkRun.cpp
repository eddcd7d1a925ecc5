/*
 * Sends one prompt through the gateway and turns what comes back into a single completed, failed
 * or cancelled answer. Control goes from run() to send() and then to listen(), which takes events
 * until one of them yields an answer; when the events cannot settle it, reconcile() asks for the
 * outcome. The run record in the chat's task state is shared with other code, so it is looked up
 * afresh by message id to notice a stop or an ending made elsewhere. The chat can disappear during
 * a co_await, which is why m_chat is tested again before its next use.
 */
#include "Features/Attachments/ImageReviewRun/ImageReviewChunkRun.h"

#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/State/ChatRunClock.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/ChatRunReconciliation.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Platform/PhaseLog.h"

#include <QLoggingCategory>

namespace {

// The pause between two looks in waitForRetry, so a reconnection can go unnoticed there for about
// half a second.
constexpr double retryPollSeconds = 0.5;

const QLoggingCategory &chatLog()
{
    return PhaseLog::categoryFor("Chat");
}

} // namespace

// A null token is replaced by a fresh one so that m_token can be dereferenced without a test. The
// gateway is held by its own shared pointer, which lets the subscription be removed even after the
// chat is gone.
ImageReviewChunkRun::ImageReviewChunkRun(ChatViewModel &chat, ChatRunCancellationToken token)
    : m_chat(&chat)
    , m_gateway(chat.gatewayPort())
    , m_token(token ? std::move(token) : std::make_shared<ChatRunCancellation>())
{
}

QCoro::Task<ImageReviewChunkAnswer> ImageReviewChunkRun::run(QString sessionKey, QString prompt, QUuid msgId,
                                                             QString modelOverride)
{
    m_sessionKey = sessionKey;
    m_prompt = prompt;
    m_msgId = msgId;
    // The subscriber id follows the message, which the chunks of a batch share, so one chunk has
    // to unsubscribe before the next subscribes.
    m_subscriberId = ChatMessage::uuidText(msgId);
    // New for each run: it names this send, is repeated by the probe, and stands in for the run id
    // until one is bound.
    m_idempotencyKey = ChatMessage::uuidText(QUuid::createUuid());
    if (!m_chat || !m_gateway)
        co_return ImageReviewChunkAnswer::cancelled();
    // Subscribed before anything is sent, so no early event is missed.
    m_events = m_gateway->subscribeToEvents(m_subscriberId, m_idempotencyKey, m_sessionKey);
    // The binding starts without a run id. The process epoch is captured before the send because
    // probeOrReconcile later hands it back to ask whether a repeat is still allowed.
    const ChatGatewayRunBinding binding{m_sessionKey, m_idempotencyKey,
                                        m_chat->chatRunLifecycleCoordinator()->clock().now(), std::nullopt,
                                        m_gateway->capturedProcessEpoch()};
    applyRunEvent(ChatRunEvent::gatewayRunPrepared(binding));
    auto sending = send(modelOverride);
    ImageReviewChunkAnswer answer = co_await std::move(sending);
    // Covers every way send() can return, early cancellations included. The recovery steps
    // unsubscribe on their own, so this may be the second call for the same subscriber.
    unsubscribe();
    co_return answer;
}

// Switches the session's model if asked, sends the prompt, and listens. A stop is looked for both
// before and after the send, since the two cases need different handling.
QCoro::Task<ImageReviewChunkAnswer> ImageReviewChunkRun::send(QString modelOverride)
{
    if (!modelOverride.isEmpty()) {
        auto patching = m_gateway->patchSessionModel(m_sessionKey, modelOverride);
        const bool accepted = co_await std::move(patching);
        // Tested before the result of the switch, so a run that may not go on ends as cancelled
        // even when the switch was refused.
        if (!m_chat || !m_chat->canContinueChatRunAfterPreflight(m_msgId, m_sessionKey, m_idempotencyKey))
            co_return ImageReviewChunkAnswer::cancelled();
        // The prompt has not gone out yet, so ending here keeps another model from answering in
        // place of the one asked for.
        if (!accepted) {
            qCCritical(chatLog()).noquote() << PhaseLog::formatFields(
                QStringLiteral("session_model_patch_failed"),
                {{QStringLiteral("session"), m_sessionKey},
                 {QStringLiteral("model"), modelOverride},
                 {QStringLiteral("action"),
                  QStringLiteral("aborting image review chunk to avoid silent model fallback")}});
            co_return ImageReviewChunkAnswer::failed(
                m_chat->localizedText(QStringLiteral("dashboard.chat.modelSwitchFailedNotSent")));
        }
    }
    // The last point where a stop costs nothing; once the prompt is sent, the gateway has to be
    // told to abort.
    if (!currentRun() || isStopRequested())
        co_return ImageReviewChunkAnswer::cancelled();

    applyRunEvent(ChatRunEvent::of(ChatRunEvent::Case::sendStarted));
    auto sending = m_gateway->chatSend(m_sessionKey, m_prompt, m_idempotencyKey, {}, std::nullopt,
                                       GatewayChatSendMode::normal());
    const GatewayChatSendResult result = co_await std::move(sending);
    if (!m_chat)
        co_return ImageReviewChunkAnswer::cancelled();
    switch (result.kind) {
    case GatewayChatSendResult::Kind::acknowledged:
        bindRun(result.runId);
        m_currentRunId = result.runId;
        break;
    // The run id is remembered but not bound. The record's missing run id is what later lets
    // handleEvent adopt the session's run and probeOrReconcile repeat the send.
    case GatewayChatSendResult::Kind::deliveryUnconfirmed:
        applyRunEvent(ChatRunEvent::of(ChatRunEvent::Case::sendDeliveryUnconfirmed));
        m_currentRunId = result.runId;
        break;
    case GatewayChatSendResult::Kind::rejected:
        // A stop takes precedence over the rejection, so the user who stopped does not get an
        // error message.
        if (isStopRequested())
            co_return ImageReviewChunkAnswer::cancelled();
        co_return ImageReviewChunkAnswer::failed(result.message && !result.message->isEmpty()
                                                     ? *result.message
                                                     : QStringLiteral("Failed to send local image review chunk."));
    }

    // The stop came while the send was under way. If the abort is not confirmed the run may still
    // be going, so the chunk goes on listening for its end.
    if (isStopRequested()) {
        auto aborting = m_gateway->abortChat(m_sessionKey, m_currentRunId);
        const GatewayChatAbortResult aborted = co_await std::move(aborting);
        if (!m_chat || aborted.isConfirmed())
            co_return ImageReviewChunkAnswer::cancelled();
    }
    auto listening = listen();
    co_return co_await std::move(listening);
}

QCoro::Task<ImageReviewChunkAnswer> ImageReviewChunkRun::listen()
{
    std::shared_ptr<GatewayChatEventStream> events = m_events;
    while (true) {
        auto receiving = events->next();
        const std::optional<GatewayChatEvent> event = co_await std::move(receiving);
        if (!m_chat)
            co_return cancelledWithText();
        // No event means the stream is over, not that it is idle; waiting for the next one happens
        // inside next().
        if (!event) {
            auto ending = streamEnded();
            co_return co_await std::move(ending);
        }
        auto handling = handleEvent(*event);
        const Step step = co_await std::move(handling);
        if (!m_chat)
            co_return cancelledWithText();
        if (step)
            co_return *step;
    }
}

// First looks for a cancellation that explains the end of the stream, in the token, the run record
// and the message. Without one the run may have gone on unseen, so its outcome is asked for.
QCoro::Task<ImageReviewChunkAnswer> ImageReviewChunkRun::streamEnded()
{
    if (m_token->isCancelled() || !currentRun())
        co_return cancelledWithText();
    const std::optional<ChatMessage> reply = m_chat->findMessage(m_msgId);
    if (reply && reply->taskStatus == ChatMessage::TaskStatus::cancelled)
        co_return cancelledWithText();
    unsubscribe();
    auto reconciling = reconcile(m_currentRunId);
    co_return co_await std::move(reconciling);
}

// Drops events of other runs and sessions, then maps the rest to an answer or to nothing, which
// keeps listen() going. Only a final, aborted or error event of a live run, or a transport change,
// can end the chunk.
auto ImageReviewChunkRun::handleEvent(GatewayChatEvent event) -> QCoro::Task<Step>
{
    using Kind = GatewayChatEvent::Kind;
    if (event.kind() == Kind::transport) {
        auto transport = handleTransport(event.transportState());
        co_return co_await std::move(transport);
    }
    const QString eventRunId = event.runId().value_or(QString());
    const std::optional<ChatRunState> before = currentRun();
    // A send that was never confirmed follows the first run of its session.
    if ((!before || !before->gatewayBinding.runId) && event.sessionKey() == m_sessionKey
        && eventRunId != m_currentRunId)
        m_currentRunId = eventRunId;
    // An event that names no session is accepted on its run id alone; one that names a session
    // must match in both.
    if (eventRunId != m_currentRunId || (event.sessionKey() && *event.sessionKey() != m_sessionKey))
        co_return std::nullopt;
    // A delta replaces the stored text, so an empty one would wipe out what has arrived so far.
    if (event.kind() == Kind::delta && event.text().isEmpty())
        co_return std::nullopt;

    const std::optional<ChatRunState> run = currentRun();
    const bool live = isLive(run);
    // The first matching event proves that an unconfirmed send arrived. Binding its run id now
    // also rules out a later probe, which would have nothing left to find out.
    if (live && !run->gatewayBinding.runId)
        bindRun(eventRunId);
    switch (event.kind()) {
    case Kind::delta:
        // Assigned and not appended, because a delta is taken to hold the whole text so far: "Hel"
        // followed by "Hello" leaves "Hello".
        m_accumulatedText = event.text();
        co_return std::nullopt;
    case Kind::activity:
    case Kind::transport:
        co_return std::nullopt;
    case Kind::final_:
        break;
    case Kind::aborted:
        // When the record is gone or already terminal the event is passed over, since the run's
        // ending has been settled elsewhere.
        co_return live ? Step(cancelledWithText()) : std::nullopt;
    case Kind::error:
        co_return live ? Step(ImageReviewChunkAnswer::failed(event.message())) : std::nullopt;
    }
    if (!live)
        co_return std::nullopt;
    // The final event's own text wins; the last delta fills in when the final comes without any.
    const QString reply = event.text().isEmpty() ? m_accumulatedText : event.text();
    if (!reply.isEmpty())
        co_return ImageReviewChunkAnswer::completed(reply);
    // An empty final: ask the gateway what the run left.
    unsubscribe();
    auto reconciling = reconcile(m_currentRunId);
    co_return co_await std::move(reconciling);
}

// Mirrors the connection's state into the run record. While the gateway is still trying, listening
// goes on; a lost connection leads to reconciliation, and a restored one to a probe or
// reconciliation.
auto ImageReviewChunkRun::handleTransport(GatewayConnectionState state) -> QCoro::Task<Step>
{
    using Kind = GatewayConnectionState::Kind;
    switch (state.kind) {
    case Kind::reconnecting:
        applyRunEvent(ChatRunEvent::transportReconnecting(state.attempt, state.maxAttempts));
        co_return std::nullopt;
    case Kind::connecting:
        applyRunEvent(ChatRunEvent::of(ChatRunEvent::Case::retryRequested));
        co_return std::nullopt;
    case Kind::recoveryExhausted:
    case Kind::disconnected: {
        // A plain disconnection is recorded with attempt 0, whereas exhausted recovery reports the
        // attempt it reached.
        applyRunEvent(ChatRunEvent::recoveryExhausted(state.kind == Kind::disconnected ? 0 : state.attempt));
        unsubscribe();
        auto reconciling = reconcile(m_currentRunId);
        co_return co_await std::move(reconciling);
    }
    case Kind::connected:
        break;
    }
    applyRunEvent(ChatRunEvent::of(ChatRunEvent::Case::transportReconnected));
    auto probing = probeOrReconcile();
    co_return co_await std::move(probing);
}

// Decides after a reconnection whether the prompt should be sent again as a probe or the run's
// outcome asked for.
auto ImageReviewChunkRun::probeOrReconcile() -> QCoro::Task<Step>
{
    const std::optional<ChatRunState> run = currentRun();
    // A repeat makes sense only while it is unknown whether the send arrived: the run is live, has
    // no run id, nobody has asked to stop, and the gateway still allows it for the epoch of the
    // first send.
    const bool probe = isLive(run) && !run->gatewayBinding.runId && !run->cancellationRequested
                    && m_gateway->allowsChatSendProbe(run->gatewayBinding.processEpoch);
    if (!probe) {
        unsubscribe();
        auto reconciling = reconcile(m_currentRunId);
        co_return co_await std::move(reconciling);
    }
    const QString kept = m_currentRunId;
    // Repeats the prompt under the same idempotency key, which marks it as the same send and not a
    // second prompt.
    auto sending = m_gateway->chatSend(m_sessionKey, m_prompt, m_idempotencyKey, {}, std::nullopt,
                                       GatewayChatSendMode::probe(run->gatewayBinding.processEpoch));
    const GatewayChatSendResult result = co_await std::move(sending);
    if (!m_chat)
        co_return cancelledWithText();
    // The record may have ended or been prepared for another send during the wait, so key and
    // session are compared again before anything is bound to it.
    const std::optional<ChatRunState> after = currentRun();
    if (!isLive(after) || after->gatewayBinding.idempotencyKey != m_idempotencyKey
        || after->gatewayBinding.sessionKey != m_sessionKey)
        co_return cancelledWithText();

    QString reconcileWith = kept;
    // After an acknowledgement the new id must be used, because bindRun has just put it into the
    // record and isSameRun compares against that. A rejected probe reconciles under the earlier
    // id.
    if (result.kind == GatewayChatSendResult::Kind::acknowledged) {
        bindRun(result.runId);
        reconcileWith = result.runId;
    } else if (result.kind == GatewayChatSendResult::Kind::deliveryUnconfirmed && m_sendCount == 1) {
        // The first unconfirmed probe goes on listening; the second gives up.
        m_sendCount = 2;
        m_currentRunId = kept;
        co_return std::nullopt;
    }
    unsubscribe();
    auto reconciling = reconcile(reconcileWith);
    co_return co_await std::move(reconciling);
}

// Asks the chat for the run's outcome until there is one, waiting between attempts. The given id
// must match the record on each pass, or the chunk ends as cancelled with the text received so
// far.
QCoro::Task<ImageReviewChunkAnswer> ImageReviewChunkRun::reconcile(QString runId)
{
    while (true) {
        if (m_token->isCancelled() || !m_chat || !isSameRun(runId))
            co_return cancelledWithText();
        // The record is moved out of its lost-connection state before the outcome is asked for.
        if (m_gateway->isConnected())
            applyRunEvent(ChatRunEvent::of(ChatRunEvent::Case::transportReconnected));
        auto reconciling = m_chat->reconcileChatRunOutcome(m_msgId, m_token);
        const ChatRunReconciliationResult result = co_await std::move(reconciling);
        if (!m_chat)
            co_return cancelledWithText();
        switch (result.kind) {
        case ChatRunReconciliationResult::Kind::finish: {
            // A finish that carries no outcome counts as cancelled.
            const ChatRunTerminalOutcome outcome = result.outcome.value_or(ChatRunTerminalOutcome::cancelled());
            if (outcome.kind == ChatRunTerminalOutcome::Kind::completed)
                co_return ImageReviewChunkAnswer::completed(outcome.text);
            if (outcome.kind == ChatRunTerminalOutcome::Kind::cancelled)
                co_return cancelledWithText();
            co_return ImageReviewChunkAnswer::failed(outcome.text);
        }
        case ChatRunReconciliationResult::Kind::noAction:
            // A cancellation or a removed record explains why there was nothing to do; with the
            // record still present, the chunk fails instead.
            if (m_token->isCancelled() || !currentRun())
                co_return cancelledWithText();
            co_return ImageReviewChunkAnswer::failed(
                QStringLiteral("Local image review run identity changed during recovery."));
        case ChatRunReconciliationResult::Kind::awaitingRetry:
            break;
        }
        auto waiting = waitForRetry(runId);
        if (!co_await std::move(waiting))
            co_return cancelledWithText();
    }
}

// Returns true when another attempt is worthwhile and false when the run is over, replaced or
// cancelled.
QCoro::Task<bool> ImageReviewChunkRun::waitForRetry(QString runId)
{
    while (true) {
        if (m_token->isCancelled() || !m_chat || !isSameRun(runId))
            co_return false;
        // isSameRun has just found the record and nothing is awaited in between, so the optional
        // holds a value.
        const ChatRunState run = *currentRun();
        // A requested stop also ends the wait with true: the outcome is still to come from the
        // next reconciliation.
        if (run.cancellationRequested || m_gateway->isConnected())
            co_return true;
        const auto phase = run.phase.kind;
        // Only these two phases are waited out; in any other the run has moved on and can be asked
        // about at once.
        if (phase != ChatRunPhase::Case::recoveryUnavailable && phase != ChatRunPhase::Case::connectionLost)
            co_return true;
        auto sleeping = m_chat->chatRunLifecycleCoordinator()->sleep(retryPollSeconds, m_token);
        if (!co_await std::move(sleeping))
            co_return false;
    }
}

std::optional<ChatRunState> ImageReviewChunkRun::currentRun() const
{
    return m_chat ? m_chat->taskState()->run(m_msgId) : std::nullopt;
}

bool ImageReviewChunkRun::isLive(const std::optional<ChatRunState> &run) const
{
    return run && !run->phase.isTerminal();
}

bool ImageReviewChunkRun::isStopRequested() const
{
    const std::optional<ChatRunState> run = currentRun();
    return run && run->cancellationRequested;
}

// Until a run id is bound the idempotency key takes its place: with key "k1" and no run id only
// "k1" matches, and once "r7" is bound only "r7" does.
bool ImageReviewChunkRun::isSameRun(const QString &runId) const
{
    const std::optional<ChatRunState> run = currentRun();
    if (!isLive(run))
        return false;
    const ChatGatewayRunBinding &binding = run->gatewayBinding;
    return binding.runId.value_or(binding.idempotencyKey) == runId && binding.sessionKey == m_sessionKey;
}

void ImageReviewChunkRun::applyRunEvent(const ChatRunEvent &event) const
{
    if (m_chat)
        m_chat->taskState()->applyRunEvent(m_msgId, event);
}

// Updates both sides together, the subscription so that it follows this run and the record so that
// isSameRun accepts the id.
void ImageReviewChunkRun::bindRun(const QString &runId)
{
    m_gateway->bindEventSubscription(m_subscriberId, runId, m_sessionKey);
    applyRunEvent(ChatRunEvent::sendAcknowledged(runId));
}

// Needs no test of the gateway, since run() returns before its first step when there is none.
void ImageReviewChunkRun::unsubscribe()
{
    m_gateway->unsubscribe(m_subscriberId);
}
