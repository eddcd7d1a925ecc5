// Settling a run whose events were lost: ask the gateway for the run's status
// and the chat history, then finish, resume or park the run.
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// Bounds two separate counts in reconcileChatRunOutcome: failed status probes in a row, and
// completed runs whose reply is not in the history yet.
constexpr int kMaxWaits = 4;
constexpr double kDisconnectedPollSeconds = 1;
// The pause between probes while the gateway has answered and the run is not over.
constexpr double kResumedReprobeSeconds = 15;

// The id the gateway is asked about: the run id once there is one, until then the idempotency key
// of the send. sameLiveRun repeats this rule and must stay in step with it.
QString lookupIdOf(const ChatRunState &run)
{
    return run.gatewayBinding.runId.value_or(run.gatewayBinding.idempotencyKey);
}

bool isLiveConversation(const std::optional<ChatRunState> &run)
{
    return run && !run->phase.isTerminal() && run->executionKind == ChatRunExecutionKind::conversation;
}

using Decision = GatewayChatRecoveryDecision;

// Used where the answer is inconclusive: waiting goes on only as long as probing is allowed,
// otherwise the run is given up.
Decision awaitingOrUnrecoverable(bool probeAllowed)
{
    return probeAllowed ? Decision::awaitingAuthoritativeState() : Decision::unrecoverable();
}

// Reads the run's outcome from the status and the history.
Decision decide(const GatewayChatRunStatusSnapshot &status, const GatewayChatRecoverySnapshot &history,
                const ChatGatewayRunBinding &binding, const QString &lookupId, bool probeAllowed)
{
    // An answer about another run says nothing about this one, so neither its state nor the
    // history is used.
    if (status.runId != lookupId)
        return awaitingOrUnrecoverable(probeAllowed);
    if (status.state == GatewayChatRunState::completed) {
        // The gateway's own start time is preferred; the locally recorded one is the fallback.
        const QDateTime start = status.startedAt.value_or(binding.startedAt);
        // The reply is searched between start and end, so both must be known and in order. A start
        // of 10:00:05 against an end of 10:00:04 skips the search and counts as no reply found.
        if (status.endedAt && start <= *status.endedAt) {
            if (const auto reply = history.latestAssistantMessage(start, *status.endedAt))
                return Decision::complete(reply->text);
        }
        // The run is over but its reply is not in the history that was fetched. While probing is
        // allowed the caller asks again after a growing pause.
        return awaitingOrUnrecoverable(probeAllowed);
    }
    if (!probeAllowed)
        return Decision::unrecoverable();
    if (history.inFlightRun && history.inFlightRun->runId == lookupId) {
        const auto text = history.inFlightRun->text;
        // Empty text is turned into no text, so that applyRecoveredChatDraft keeps the draft
        // already shown instead of taking an empty one.
        return Decision::resume(text && !text->isEmpty() ? text : std::nullopt);
    }
    // Applies only to a run with a run id. One without it may still be on its way, so
    // reconcileChatRunOutcome judges that case by the time since the send.
    if (binding.runId && status.indicatesNoRegisteredRun())
        return Decision::unrecoverable();
    return Decision::awaitingAuthoritativeState();
}

// The run's end when the decision settles it.
std::optional<ChatRunTerminalOutcome> settledOutcome(const Decision &decision)
{
    // An empty result means the run is still open, and the loop decides how long to wait before
    // the next probe.
    switch (decision.kind) {
    case Decision::Kind::complete: return ChatRunTerminalOutcome::completed(decision.text.value_or(QString()));
    case Decision::Kind::failed:
        return ChatRunTerminalOutcome::failed(decision.text ? *decision.text : ChatViewModel::notice("Failed"));
    case Decision::Kind::cancelled: return ChatRunTerminalOutcome::cancelled();
    case Decision::Kind::unrecoverable:
        return ChatRunTerminalOutcome::failed(
            ChatViewModel::notice("Connection was interrupted. The response may be incomplete."));
    case Decision::Kind::resume:
    case Decision::Kind::awaitingAuthoritativeState: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// Shows the client's reconnection on the run; false once the client gave up.
bool ChatViewModel::mirrorConnectionState(const QUuid &messageId, const GatewayConnectionState &state)
{
    using Kind = GatewayConnectionState::Kind;
    switch (state.kind) {
    case Kind::reconnecting:
        m_taskState->applyRunEvent(messageId, ChatRunEvent::transportReconnecting(state.attempt, state.maxAttempts));
        return true;
    // False makes the loop stop with awaitingRetry instead of polling a client that no longer
    // tries.
    case Kind::recoveryExhausted:
        m_taskState->applyRunEvent(messageId, ChatRunEvent::recoveryExhausted(state.attempt));
        return false;
    case Kind::connecting:
        m_taskState->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::retryRequested));
        return true;
    // Neither state changes the run; true just lets the caller poll again.
    case Kind::disconnected:
    case Kind::connected: return true;
    }
    return true;
}

// Sleeps on the run clock; false when the loop should end instead.
QCoro::Task<bool> ChatViewModel::pause(QPointer<ChatViewModel> self, double seconds, ChatRunCancellationToken token)
{
    // The view model is tested before the sleep and again after it, since it can go away in
    // between. The token is used without a null test, so callers must pass one.
    if (!self)
        co_return false;
    const bool slept = co_await self->sleep(seconds, token);
    co_return slept && self && !token->isCancelled();
}

void ChatViewModel::scheduleChatRunReconciliation(const QUuid &messageId)
{
    if (!isLiveConversation(m_taskState->run(messageId)))
        return;
    QPointer<ChatViewModel> self(this);
    // The callback holds a guarded pointer because the coordinator may run it after the view model
    // is gone.
    m_coordinator->scheduleReconciliation(messageId, [self, messageId](ChatRunCancellationToken token) -> QCoro::Task<> {
        if (self)
            co_await self->reconcileChatRun(messageId, token);
    });
}

QCoro::Task<> ChatViewModel::reconcileChatRun(QUuid messageId, ChatRunCancellationToken token)
{
    // Tested again because the run may have ended between scheduling and this start.
    if (!isLiveConversation(m_taskState->run(messageId)))
        co_return;
    QPointer<ChatViewModel> self(this);
    const ChatRunReconciliationResult result = co_await reconcileChatRunOutcome(messageId, token);
    // The other results leave the run as it is here; outcome is read only for finish, the kind
    // that is built with one.
    if (self && result.kind == ChatRunReconciliationResult::Kind::finish)
        co_await finishInterruptedChatRun(messageId, *result.outcome, token);
}

// Before a failed or timed-out run is ended, looks for text of its reply in the transcript, so
// that the final message keeps as much as possible.
QCoro::Task<> ChatViewModel::finishInterruptedChatRun(QUuid messageId, ChatRunTerminalOutcome outcome,
                                                      ChatRunCancellationToken token)
{
    using Kind = ChatRunTerminalOutcome::Kind;
    const auto run = m_taskState->run(messageId);
    // A completed outcome brings its own text and a cancelled one keeps what is there, so neither
    // needs the transcript.
    const bool partial = outcome.kind == Kind::failed || outcome.kind == Kind::timedOut;
    if (run && !run->phase.isTerminal() && partial && m_transcriptReplyReader) {
        QPointer<ChatViewModel> self(this);
        const auto message = findMessage(messageId);
        // The key on the reply itself takes precedence; the run's key is used when the message is
        // missing or has none.
        const QString turnKey = message && message->idempotencyKey ? *message->idempotencyKey
                                                                    : run->gatewayBinding.idempotencyKey;
        // The reader runs on a thread pool thread and so must not touch this object. The run
        // variable is a copy and stays valid across the wait.
        const std::optional<QString> written =
            co_await QtConcurrent::run(m_transcriptReplyReader, run->gatewayBinding.sessionKey, turnKey);
        // A newer decision about the run came while the file was read.
        if (!self || (token && token->isCancelled()))
            co_return;
        // The text is adopted only if the same run is still live after the read; otherwise it
        // could land on a run that has ended or been replaced.
        if (written && sameLiveRun(messageId, lookupIdOf(*run), run->gatewayBinding.sessionKey))
            adoptTranscriptDraft(messageId, *written);
    }
    // Must follow the adoption, because finishChatRun builds the final text from the stream draft.
    // If the run has ended meanwhile, that method returns without effect.
    finishChatRun(messageId, outcome);
}

void ChatViewModel::adoptTranscriptDraft(const QUuid &messageId, const QString &text)
{
    const auto &streams = m_runtimeState->activeStreamStatesByMessageId();
    const auto stream = streams.constFind(messageId);
    // The draft stays unless the transcript has more: a trimmed draft of 5 characters is kept
    // against a text of 5 and replaced by one of 11.
    if (stream != streams.cend() && stream->visibleDraftText.trimmed().size() >= text.size())
        return;
    QList<ChatActivityEvent> events;
    // The known activity events are passed along with the new text, from the stream if there is
    // one, else from the message.
    if (stream != streams.cend())
        events = stream->activityEvents;
    else if (const auto message = findMessage(messageId))
        events = message->activityEvents;
    m_runtimeState->updateActiveStreamState(messageId, text, events);
}

// Polls until the run is settled, handed over or parked. Each round checks the time limit, the
// connection, a requested cancellation and then the gateway's answer. noAction means the run is no
// longer this loop's business, and awaitingRetry leaves it open for another attempt.
QCoro::Task<ChatRunReconciliationResult> ChatViewModel::reconcileChatRunOutcome(QUuid messageId,
                                                                                ChatRunCancellationToken cancellation)
{
    using Result = ChatRunReconciliationResult;
    // Direct callers pass no token; the loop then runs until it settles.
    const ChatRunCancellationToken token = cancellation ? cancellation : std::make_shared<ChatRunCancellation>();
    const auto start = m_taskState->run(messageId);
    if (!start || start->phase.isTerminal() || token->isCancelled() || !m_gateway)
        co_return Result::noAction();

    QPointer<ChatViewModel> self(this);
    // The shared pointer keeps this gateway alive across the waits, even if the member is
    // replaced.
    const std::shared_ptr<ChatGatewayPort> gateway = m_gateway;
    // The session key and lookup id are fixed at the start. If the run later answers to another
    // id, stillOurs fails and this loop ends.
    const QString sessionKey = start->gatewayBinding.sessionKey;
    const QString lookupId = lookupIdOf(*start);
    // Polling stops when a background run would have expired, whatever its placement.
    const QDateTime giveUpAt = start->startedAt.addSecs(backgroundRunLifetimeSeconds);
    int probeFailures = 0;
    // Unlike probeFailures, this count is not reset, so rounds of another kind in between do not
    // extend the limit.
    int authoritativeWaits = 0;

    // Has to be asked again after each wait, since the run, the token or the view model may have
    // changed meanwhile. The order matters: self is tested before it is used.
    const auto stillOurs = [&]() { return self && !token->isCancelled() && self->sameLiveRun(messageId, lookupId, sessionKey); };

    while (true) {
        if (!stillOurs())
            co_return Result::noAction();
        // The run can be read without a test because stillOurs has just found it and nothing has
        // been awaited since.
        auto run = *m_taskState->run(messageId);

        // Comes before the connection test, so a run also expires while the client is offline; the
        // abort is then left out.
        if (now() >= giveUpAt) {
            if (gateway->isConnected())
                co_await gateway->abortChat(sessionKey, lookupId);
            if (!stillOurs())
                co_return Result::noAction();
            co_return Result::finish(ChatRunTerminalOutcome::timedOut(
                notice("The task timed out and has been terminated. You can try again or switch to another agent.")));
        }

        if (!gateway->isConnected()) {
            if (!mirrorConnectionState(messageId, gateway->connectionState()))
                co_return Result::awaitingRetry();
            if (!co_await pause(self, kDisconnectedPollSeconds, token))
                co_return Result::noAction();
            continue;
        }

        // An unconfirmed abort falls through to the probe, because the run may have ended by
        // itself. If it has not, the next round tries the abort again.
        if (run.cancellationRequested) {
            const GatewayChatAbortResult aborted = co_await gateway->abortChat(sessionKey, lookupId);
            if (!stillOurs())
                co_return Result::noAction();
            if (aborted.isConfirmed())
                co_return Result::finish(ChatRunTerminalOutcome::cancelled());
        }

        const auto observation = co_await self->fetchChatRunReconciliationObservation(run);
        if (!stillOurs())
            co_return Result::noAction();
        // Read anew because the binding may have changed during the probe, and the test for an
        // unacknowledged send depends on it.
        run = *m_taskState->run(messageId);

        if (!observation) {
            // A lost connection is not counted as a failed probe; the next round goes to the
            // polling branch above.
            if (!gateway->isConnected())
                continue;
            // Four failures in a row are followed by pauses of 1, 2, 4 and 8 seconds; the fifth
            // parks the run and reports 5 attempts.
            if (probeFailures == kMaxWaits) {
                m_taskState->applyRunEvent(messageId, ChatRunEvent::reconciliationUnavailable(kMaxWaits + 1));
                co_return Result::awaitingRetry();
            }
            if (!co_await pause(self, std::pow(2.0, probeFailures), token))
                co_return Result::noAction();
            ++probeFailures;
            continue;
        }

        // Stands before the general decision so that a send which never became a run gets its own
        // message. Within the grace period the gateway may simply not have registered it yet.
        if (!run.gatewayBinding.runId && observation->status.indicatesNoRegisteredRun()
            && run.gatewayBinding.startedAt.secsTo(now()) >= unacknowledgedSendGraceSeconds)
            co_return Result::finish(ChatRunTerminalOutcome::failed(notice("Failed to send message. Please try again.")));

        const Decision &decision = observation->decision;
        if (const auto outcome = settledOutcome(decision))
            co_return Result::finish(*outcome);
        if (decision.kind == Decision::Kind::resume) {
            applyRecoveredChatDraft(messageId, decision.text);
            if (!co_await pause(self, kResumedReprobeSeconds, token))
                co_return Result::noAction();
            probeFailures = 0;
            continue;
        }

        // Completed without a reply in the history: pauses of 1, 2, 4 and 8 seconds, then the
        // fifth such answer raises the count to 5, past the limit, and parks the run.
        if (observation->status.state == GatewayChatRunState::completed) {
            ++authoritativeWaits;
            if (authoritativeWaits > kMaxWaits) {
                m_taskState->applyRunEvent(messageId, ChatRunEvent::reconciliationUnavailable(authoritativeWaits));
                co_return Result::awaitingRetry();
            }
            if (!co_await pause(self, std::pow(2.0, authoritativeWaits - 1), token))
                co_return Result::noAction();
        } else {
            // The run is not over but there is no new text, so the current draft is kept and the
            // run is marked as resumed.
            applyRecoveredChatDraft(messageId, std::nullopt);
            if (!co_await pause(self, kResumedReprobeSeconds, token))
                co_return Result::noAction();
        }
        probeFailures = 0;
    }
}

// Asks for the status first and for the history only if the status leaves the outcome open. An
// empty result means that no status was obtained, which the caller counts as a failed probe unless
// the connection is down.
QCoro::Task<std::optional<ChatRunReconciliationObservation>>
ChatViewModel::fetchChatRunReconciliationObservation(ChatRunState run)
{
    const std::shared_ptr<ChatGatewayPort> gateway = m_gateway;
    if (!gateway)
        co_return std::nullopt;
    QPointer<ChatViewModel> self(this);
    const ChatGatewayRunBinding binding = run.gatewayBinding;
    const QString lookupId = lookupIdOf(run);

    const auto status = co_await gateway->fetchChatRunStatus(lookupId);
    if (!status)
        co_return std::nullopt;
    if (status->state == GatewayChatRunState::failed)
        co_return ChatRunReconciliationObservation{*status, Decision::failed(status->errorMessage)};
    if (status->state == GatewayChatRunState::cancelled)
        co_return ChatRunReconciliationObservation{*status, Decision::cancelled()};

    // A binding without a process epoch has nothing to compare, so probing is allowed.
    const bool probeAllowed = !binding.processEpoch || gateway->allowsChatSendProbe(binding.processEpoch);
    const auto history = co_await gateway->fetchChatRecoverySnapshot(binding.sessionKey);
    // The status did arrive, so this is an inconclusive observation and not a failed probe.
    if (!history)
        co_return ChatRunReconciliationObservation{*status, awaitingOrUnrecoverable(probeAllowed)};
    // The history also carries message identities, which are filled in even if the run stays open.
    // The decision below needs no member and works without the view model.
    if (self)
        self->applyGatewayIdentityBackfill(run.identity.sessionId, run.identity.agentId, history->historyMessages);
    co_return ChatRunReconciliationObservation{*status, decide(*status, *history, binding, lookupId, probeAllowed)};
}

// Shows a run as going on again, with the gateway's buffered text if there is some and otherwise
// with the current draft.
void ChatViewModel::applyRecoveredChatDraft(const QUuid &messageId, const std::optional<QString> &bufferedText)
{
    const auto run = m_taskState->run(messageId);
    if (!run || run->phase.isTerminal())
        return;
    const auto &streams = m_runtimeState->activeStreamStatesByMessageId();
    const auto stream = streams.constFind(messageId);
    const bool hasStream = stream != streams.cend();
    // Buffered text replaces the draft even when it is shorter, unlike in adoptTranscriptDraft.
    const QString text = bufferedText ? *bufferedText : (hasStream ? stream->visibleDraftText : QString());

    QList<ChatActivityEvent> events;
    if (hasStream)
        events = stream->activityEvents;
    else if (const auto message = findMessage(messageId))
        events = message->activityEvents;

    if (run->executionKind == ChatRunExecutionKind::conversation && !text.isEmpty())
        m_runtimeState->updateActiveStreamState(messageId, text, events);
    // Sent with or without text; the flag tells which of the two it was.
    m_taskState->applyRunEvent(messageId, ChatRunEvent::recoveryResumed(!text.isEmpty()));
}
