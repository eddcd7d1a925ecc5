/*
 * Settles a run whose live events were lost by asking the gateway about it until the answer is
 * clear. A scheduled reconciliation enters a probe loop, where a pass checks the deadline, the
 * connection and a wanted cancellation before it fetches status and history and turns them into a
 * decision. A pass that yields a result ends the loop, an empty one leads to the next. The
 * ProbeLoop value carries the backoff counters from pass to pass. Since the run, the token or the
 * reconciler itself may change during a co_await, ownership is tested again afterwards.
 */
#include "Features/Chat/Engine/ChatRunReconciler.h"

#include "Core/Gateway/GatewayConnectionState.h"
#include "Features/Chat/Engine/ChatRunFinisher.h"
#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// Limits two separate backoffs, one for failed probes and one for a completed run whose reply is
// not found. Four pauses of 1, 2, 4 and 8 seconds make 15 seconds in all, besides the time the
// requests take.
constexpr int kMaxWaits = 4;
constexpr double kDisconnectedPollSeconds = 1;
constexpr double kResumedReprobeSeconds = 15;

// The id the gateway is asked with: its own run id once known, until then the idempotency key.
// When a binding gains a run id that differs from the key, a loop begun with the key no longer
// matches and stops.
QString lookupIdOf(const ChatRunState &run)
{
    return run.gatewayBinding.runId.value_or(run.gatewayBinding.idempotencyKey);
}

bool isLiveConversation(const std::optional<ChatRunState> &run)
{
    return run && !run->phase.isTerminal() && run->executionKind == ChatRunExecutionKind::conversation;
}

using Decision = GatewayChatRecoveryDecision;

// An unclear answer is worth another probe only while probing is allowed; otherwise the run is
// given up.
Decision awaitingOrUnrecoverable(bool probeAllowed)
{
    return probeAllowed ? Decision::awaitingAuthoritativeState() : Decision::unrecoverable();
}

// Reads the run's outcome from the status and the history.
Decision decide(const GatewayChatRunStatusSnapshot &status, const GatewayChatRecoverySnapshot &history,
                const ChatGatewayRunBinding &binding, const QString &lookupId, bool probeAllowed)
{
    // An answer about another run says nothing about this one, so its state is not even read.
    if (status.runId != lookupId)
        return awaitingOrUnrecoverable(probeAllowed);
    if (status.state == GatewayChatRunState::completed) {
        // The reply is looked for only between the run's start and end, so that the answer of an
        // earlier turn is not taken for this one. Without a reported start the binding's own
        // serves; a missing end, or one before the start, leaves no window to search.
        const QDateTime start = status.startedAt.value_or(binding.startedAt);
        if (status.endedAt && start <= *status.endedAt) {
            if (const auto reply = history.latestAssistantMessage(start, *status.endedAt))
                return Decision::complete(reply->text);
        }
        return awaitingOrUnrecoverable(probeAllowed);
    }
    if (!probeAllowed)
        return Decision::unrecoverable();
    // Tested before the check for an unregistered run, so a run the history shows in flight is
    // resumed whatever the status says. Empty text is passed on as none, which makes
    // applyRecoveredChatDraft fall back to the live draft.
    if (history.inFlightRun && history.inFlightRun->runId == lookupId) {
        const auto text = history.inFlightRun->text;
        return Decision::resume(text && !text->isEmpty() ? text : std::nullopt);
    }
    // Only a run that has a gateway id is given up here. One without an id goes on waiting, and
    // settledResult ends it when the send's grace period is over.
    if (binding.runId && status.indicatesNoRegisteredRun())
        return Decision::unrecoverable();
    return Decision::awaitingAuthoritativeState();
}

// The run's end when the decision settles it.
std::optional<ChatRunTerminalOutcome> settledOutcome(const Decision &decision)
{
    switch (decision.kind) {
    case Decision::Kind::complete: return ChatRunTerminalOutcome::completed(decision.text.value_or(QString()));
    case Decision::Kind::failed:
        return ChatRunTerminalOutcome::failed(decision.text ? *decision.text : ChatViewModel::notice("Failed"));
    case Decision::Kind::cancelled: return ChatRunTerminalOutcome::cancelled();
    // Becomes a failure, so finishInterruptedChatRun still looks for a partial reply in the
    // transcript.
    case Decision::Kind::unrecoverable:
        return ChatRunTerminalOutcome::failed(
            ChatViewModel::notice("Connection was interrupted. The response may be incomplete."));
    // No outcome here is what keeps the probe loop going.
    case Decision::Kind::resume:
    case Decision::Kind::awaitingAuthoritativeState: return std::nullopt;
    }
    return std::nullopt;
}

// The events a recovered draft keeps: the live draft's, else the message's own.
QList<ChatActivityEvent> draftEvents(const ChatViewModel &chat, const QUuid &messageId)
{
    // The events are returned as a copy, so they stay valid while the caller replaces the stream
    // state they came from.
    const auto &streams = chat.runtimeState()->activeStreamStatesByMessageId();
    if (const auto stream = streams.constFind(messageId); stream != streams.cend())
        return stream->activityEvents;
    if (const auto message = chat.findMessage(messageId))
        return message->activityEvents;
    return {};
}

} // namespace

ChatRunReconciler::ChatRunReconciler(ChatViewModel &chat, ChatRunFinisher &finisher)
    : QObject(&chat)
    , m_chat(chat)
    , m_finisher(finisher)
{
}

bool ChatRunReconciler::mirrorConnectionState(const QUuid &messageId, const GatewayConnectionState &state)
{
    TaskActivityState *tasks = m_chat.taskState();
    using Kind = GatewayConnectionState::Kind;
    switch (state.kind) {
    case Kind::reconnecting:
        tasks->applyRunEvent(messageId, ChatRunEvent::transportReconnecting(state.attempt, state.maxAttempts));
        return true;
    case Kind::recoveryExhausted:
        tasks->applyRunEvent(messageId, ChatRunEvent::recoveryExhausted(state.attempt));
        return false;
    case Kind::connecting:
        tasks->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::retryRequested));
        return true;
    // Nothing to show on the run for these two; the caller pauses and looks at the connection
    // again.
    case Kind::disconnected:
    case Kind::connected: return true;
    }
    return true;
}

// Static and given a QPointer, so the reconciler may be destroyed during the sleep. A sleep that
// ran its full time does not prove the loop is still wanted, hence the tests of self and token
// after it.
QCoro::Task<bool> ChatRunReconciler::pause(QPointer<ChatRunReconciler> self, double seconds,
                                           ChatRunCancellationToken token)
{
    if (!self)
        co_return false;
    auto sleeping = self->m_chat.sleep(seconds, token);
    const bool slept = co_await std::move(sleeping);
    co_return slept && self && !token->isCancelled();
}

bool ChatRunReconciler::stillOurs(const QPointer<ChatRunReconciler> &self, const ProbeLoop &loop)
{
    return self && !loop.token->isCancelled() && self->m_finisher.sameLiveRun(loop.messageId, loop.lookupId, loop.sessionKey);
}

void ChatRunReconciler::scheduleChatRunReconciliation(const QUuid &messageId)
{
    if (!isLiveConversation(m_chat.taskState()->run(messageId)))
        return;
    // The task may run after this object is gone, so it holds a QPointer; reconcileChatRun then
    // tests the run's liveness anew.
    QPointer<ChatRunReconciler> self(this);
    m_chat.chatRunLifecycleCoordinator()->scheduleReconciliation(
        messageId, [self, messageId](ChatRunCancellationToken token) -> QCoro::Task<> {
            if (self)
                co_await self->reconcileChatRun(messageId, token);
        });
}

QCoro::Task<> ChatRunReconciler::reconcileChatRun(QUuid messageId, ChatRunCancellationToken token)
{
    if (!isLiveConversation(m_chat.taskState()->run(messageId)))
        co_return;
    QPointer<ChatRunReconciler> self(this);
    const ChatRunReconciliationResult result = co_await reconcileChatRunOutcome(messageId, token);
    // Only a finish needs work here. With awaitingRetry the event that shows it on the run has
    // already been applied, and noAction means the loop could not start or lost its claim on the
    // run.
    if (self && result.kind == ChatRunReconciliationResult::Kind::finish)
        co_await finishInterruptedChatRun(messageId, *result.outcome, token);
}

QCoro::Task<> ChatRunReconciler::finishInterruptedChatRun(QUuid messageId, ChatRunTerminalOutcome outcome,
                                                          ChatRunCancellationToken token)
{
    using Kind = ChatRunTerminalOutcome::Kind;
    const auto run = m_chat.taskState()->run(messageId);
    // Only these two ends can leave a reply cut short that the transcript may hold more of. A
    // completed outcome brings its own text.
    const bool partial = outcome.kind == Kind::failed || outcome.kind == Kind::timedOut;
    if (run && !run->phase.isTerminal() && partial && m_transcriptReplyReader) {
        QPointer<ChatRunReconciler> self(this);
        const auto message = m_chat.findMessage(messageId);
        const QString turnKey = message && message->idempotencyKey ? *message->idempotencyKey
                                                                    : run->gatewayBinding.idempotencyKey;
        // Read on a pool thread, so the calling thread's event loop keeps running meanwhile.
        const std::optional<QString> written =
            co_await QtConcurrent::run(m_transcriptReplyReader, run->gatewayBinding.sessionKey, turnKey);
        // A newer decision about the run came while the file was read.
        if (!self || (token && token->isCancelled()))
            co_return;
        // The draft must be in place before finishChatRun ends the run, and it is taken only if
        // the run is still bound as it was before the read.
        if (written && m_finisher.sameLiveRun(messageId, lookupIdOf(*run), run->gatewayBinding.sessionKey))
            adoptTranscriptDraft(messageId, *written);
    }
    m_chat.finishChatRun(messageId, outcome);
}

void ChatRunReconciler::adoptTranscriptDraft(const QUuid &messageId, const QString &text)
{
    const auto &streams = m_chat.runtimeState()->activeStreamStatesByMessageId();
    const auto stream = streams.constFind(messageId);
    // The longer text wins, and a tie keeps the live draft. With 80 characters shown and 100 in
    // the transcript the 100 replace them; with 120 shown nothing changes. The live draft is
    // measured without its outer white space, so blank lines do not count as progress.
    if (stream != streams.cend() && stream->visibleDraftText.trimmed().size() >= text.size())
        return;
    m_chat.runtimeState()->updateActiveStreamState(messageId, text, draftEvents(m_chat, messageId));
}

QCoro::Task<ChatRunReconciliationResult> ChatRunReconciler::reconcileChatRunOutcome(QUuid messageId,
                                                                                    ChatRunCancellationToken cancellation)
{
    // Direct callers pass no token; the loop then runs until it settles.
    const ChatRunCancellationToken token = cancellation ? cancellation : std::make_shared<ChatRunCancellation>();
    const auto start = m_chat.taskState()->run(messageId);
    if (!start || start->phase.isTerminal() || token->isCancelled() || !m_chat.gateway())
        co_return Result::noAction();

    QPointer<ChatRunReconciler> self(this);
    // Polling stops when a background run would have expired, whatever its placement.
    ProbeLoop loop{messageId, token, m_chat.gatewayPort(), start->gatewayBinding.sessionKey, lookupIdOf(*start),
                   start->startedAt.addSecs(ChatViewModel::backgroundRunLifetimeSeconds)};
    // The loop value lives in this coroutine's frame and goes to the probes by reference, which
    // holds because each probe is awaited here. Its deadline counts from the run's start, so a
    // loop scheduled again gains no extra time. The reconciler may be gone after a probe, so self
    // is tested before the next pass.
    while (true) {
        auto probing = self->probeOnce(loop);
        const std::optional<Result> result = co_await std::move(probing);
        if (result)
            co_return *result;
        if (!self)
            co_return Result::noAction();
    }
}

QCoro::Task<std::optional<ChatRunReconciliationResult>> ChatRunReconciler::probeOnce(ProbeLoop &loop)
{
    QPointer<ChatRunReconciler> self(this);
    if (!stillOurs(self, loop))
        co_return Result::noAction();
    // stillOurs has just found the run live and nothing was awaited since, so the optional holds a
    // value.
    ChatRunState run = *m_chat.taskState()->run(loop.messageId);

    // Comes before the connection test, so that a run whose client stays offline also ends at its
    // deadline.
    if (m_chat.now() >= loop.giveUpAt) {
        auto givingUp = giveUp(loop);
        const Result result = co_await std::move(givingUp);
        co_return result;
    }
    if (!loop.gateway->isConnected()) {
        auto waiting = waitForConnection(loop);
        const std::optional<Result> result = co_await std::move(waiting);
        co_return result;
    }

    // A stop that the gateway has not confirmed is sent again on each pass that gets this far.
    // Without a confirmation the pass goes on, and the fetched status decides.
    if (run.cancellationRequested) {
        auto aborting = loop.gateway->abortChat(loop.sessionKey, loop.lookupId);
        const GatewayChatAbortResult aborted = co_await std::move(aborting);
        if (!stillOurs(self, loop))
            co_return Result::noAction();
        if (aborted.isConfirmed())
            co_return Result::finish(ChatRunTerminalOutcome::cancelled());
    }

    auto fetching = fetchChatRunReconciliationObservation(run);
    const auto observation = co_await std::move(fetching);
    if (!stillOurs(self, loop))
        co_return Result::noAction();
    // The fetch worked on an older copy and the run may have moved on meanwhile, so the judgement
    // gets a fresh one. An empty observation means that no status came back; a missing history
    // alone does not lead to afterFailedProbe.
    run = *m_chat.taskState()->run(loop.messageId);
    auto judging = observation ? afterObservation(loop, run, *observation) : afterFailedProbe(loop);
    const std::optional<Result> result = co_await std::move(judging);
    co_return result;
}

QCoro::Task<ChatRunReconciliationResult> ChatRunReconciler::giveUp(ProbeLoop &loop)
{
    QPointer<ChatRunReconciler> self(this);
    // The abort's answer is not looked at: past the deadline the run times out either way.
    if (loop.gateway->isConnected()) {
        auto aborting = loop.gateway->abortChat(loop.sessionKey, loop.lookupId);
        co_await std::move(aborting);
    }
    // If the run ended by itself during the abort, that end stands and no timeout is reported.
    if (!stillOurs(self, loop))
        co_return Result::noAction();
    co_return Result::finish(ChatRunTerminalOutcome::timedOut(ChatViewModel::notice(
        "The task timed out and has been terminated. You can try again or switch to another agent.")));
}

QCoro::Task<std::optional<ChatRunReconciliationResult>> ChatRunReconciler::waitForConnection(ProbeLoop &loop)
{
    if (!mirrorConnectionState(loop.messageId, loop.gateway->connectionState()))
        co_return Result::awaitingRetry();
    QPointer<ChatRunReconciler> self(this);
    // This wait raises no counter, so time spent offline uses up none of the allowed probes.
    auto pausing = pause(self, kDisconnectedPollSeconds, loop.token);
    if (!co_await std::move(pausing))
        co_return Result::noAction();
    co_return std::nullopt;
}

QCoro::Task<std::optional<ChatRunReconciliationResult>> ChatRunReconciler::afterFailedProbe(ProbeLoop &loop)
{
    // A probe lost to a dropped connection is not counted as a failure; the next pass waits for
    // the connection instead.
    if (!loop.gateway->isConnected())
        co_return std::nullopt;
    // Counts of 0 to 3 lead to pauses of 1, 2, 4 and 8 seconds. The fifth failure finds the count
    // at 4 and parks the run, reporting 5 attempts.
    if (loop.probeFailures == kMaxWaits) {
        m_chat.taskState()->applyRunEvent(loop.messageId, ChatRunEvent::reconciliationUnavailable(kMaxWaits + 1));
        co_return Result::awaitingRetry();
    }
    QPointer<ChatRunReconciler> self(this);
    auto pausing = pause(self, std::pow(2.0, loop.probeFailures), loop.token);
    if (!co_await std::move(pausing))
        co_return Result::noAction();
    ++loop.probeFailures;
    co_return std::nullopt;
}

std::optional<ChatRunReconciliationResult>
ChatRunReconciler::settledResult(const ChatRunState &run, const ChatRunReconciliationObservation &observation) const
{
    // Has to precede the decision, which would go on waiting for a run without a gateway id while
    // probing is allowed. Within the grace period the message may still be on its way; after it
    // the run ends as a failed send.
    if (!run.gatewayBinding.runId && observation.status.indicatesNoRegisteredRun()
        && run.gatewayBinding.startedAt.secsTo(m_chat.now()) >= ChatViewModel::unacknowledgedSendGraceSeconds)
        return Result::finish(ChatRunTerminalOutcome::failed(ChatViewModel::notice("Failed to send message. Please try again.")));
    if (const auto outcome = settledOutcome(observation.decision))
        return Result::finish(*outcome);
    return std::nullopt;
}

QCoro::Task<std::optional<ChatRunReconciliationResult>>
ChatRunReconciler::afterObservation(ProbeLoop &loop, ChatRunState run, ChatRunReconciliationObservation observation)
{
    if (const auto settled = settledResult(run, observation))
        co_return settled;
    QPointer<ChatRunReconciler> self(this);
    // The gateway is still working on the run, so its text is shown and the next probe follows 15
    // seconds later. No count limits these rounds, only the loop's deadline.
    if (observation.decision.kind == Decision::Kind::resume) {
        applyRecoveredChatDraft(loop.messageId, observation.decision.text);
        auto pausing = pause(self, kResumedReprobeSeconds, loop.token);
        if (!co_await std::move(pausing))
            co_return Result::noAction();
        loop.probeFailures = 0;
        co_return std::nullopt;
    }

    // The run is over but its reply was not found. The count is raised first, so values 1 to 4
    // pause for 1, 2, 4 and 8 seconds and the fifth parks the run. Unlike probeFailures it is not
    // reset, so the limit holds for the whole loop.
    if (observation.status.state == GatewayChatRunState::completed) {
        ++loop.authoritativeWaits;
        if (loop.authoritativeWaits > kMaxWaits) {
            m_chat.taskState()->applyRunEvent(loop.messageId,
                                              ChatRunEvent::reconciliationUnavailable(loop.authoritativeWaits));
            co_return Result::awaitingRetry();
        }
        auto pausing = pause(self, std::pow(2.0, loop.authoritativeWaits - 1), loop.token);
        if (!co_await std::move(pausing))
            co_return Result::noAction();
    } else {
        // Passing no text keeps the visible draft as it is and only reports the run as resumed.
        applyRecoveredChatDraft(loop.messageId, std::nullopt);
        auto pausing = pause(self, kResumedReprobeSeconds, loop.token);
        if (!co_await std::move(pausing))
            co_return Result::noAction();
    }
    loop.probeFailures = 0;
    co_return std::nullopt;
}

QCoro::Task<std::optional<ChatRunReconciliationObservation>>
ChatRunReconciler::fetchChatRunReconciliationObservation(ChatRunState run)
{
    // The shared pointer keeps the port alive across both requests.
    const std::shared_ptr<ChatGatewayPort> gateway = m_chat.gatewayPort();
    if (!gateway)
        co_return std::nullopt;
    QPointer<ChatRunReconciler> self(this);
    const ChatGatewayRunBinding binding = run.gatewayBinding;
    const QString lookupId = lookupIdOf(run);

    const auto status = co_await gateway->fetchChatRunStatus(lookupId);
    if (!status)
        co_return std::nullopt;
    // Failed and cancelled runs need no reply from the history, so it is not fetched for them.
    if (status->state == GatewayChatRunState::failed)
        co_return ChatRunReconciliationObservation{*status, Decision::failed(status->errorMessage)};
    if (status->state == GatewayChatRunState::cancelled)
        co_return ChatRunReconciliationObservation{*status, Decision::cancelled()};

    // A binding with no epoch set may be probed; for others the gateway decides by the epoch.
    const bool probeAllowed = !binding.processEpoch || gateway->allowsChatSendProbe(binding.processEpoch);
    const auto history = co_await gateway->fetchChatRecoverySnapshot(binding.sessionKey);
    // The status alone still makes an observation, so a lost history request does not add to
    // probeFailures.
    if (!history)
        co_return ChatRunReconciliationObservation{*status, awaitingOrUnrecoverable(probeAllowed)};
    // Only this step needs the reconciler; the observation is returned even if it is gone.
    if (self)
        self->m_chat.applyGatewayIdentityBackfill(run.identity.sessionId, run.identity.agentId, history->historyMessages);
    co_return ChatRunReconciliationObservation{*status, decide(*status, *history, binding, lookupId, probeAllowed)};
}

void ChatRunReconciler::applyRecoveredChatDraft(const QUuid &messageId, const std::optional<QString> &bufferedText)
{
    const auto run = m_chat.taskState()->run(messageId);
    if (!run || run->phase.isTerminal())
        return;
    const auto &streams = m_chat.runtimeState()->activeStreamStatesByMessageId();
    const auto stream = streams.constFind(messageId);
    const bool hasStream = stream != streams.cend();
    // Copied out of the stream before updateActiveStreamState changes the map that the iterator
    // points into.
    const QString text = bufferedText ? *bufferedText : (hasStream ? stream->visibleDraftText : QString());

    // Empty text creates no draft. A run that is not a conversation gets the event alone, since
    // reconcileChatRunOutcome does not filter by execution kind.
    if (run->executionKind == ChatRunExecutionKind::conversation && !text.isEmpty())
        m_chat.runtimeState()->updateActiveStreamState(messageId, text, draftEvents(m_chat, messageId));
    m_chat.taskState()->applyRunEvent(messageId, ChatRunEvent::recoveryResumed(!text.isEmpty()));
}
