// Stopping a run: the abort on the gateway, the short wait for its aborted
// event, the cancelled finish, and the rewind of the core transcript.
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/TaskActivityState.h"

#include "Platform/PhaseLog.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The two constants bound the poll in waitForAbortedStreamEvent: 2.0 s becomes a deadline of 2000
// ms, and with 0.1 s between looks the run is checked about twenty times at most.
constexpr double abortedEventWaitSeconds = 2.0;
constexpr double abortedEventPollSeconds = 0.1;

const QLoggingCategory &stopLog()
{
    return PhaseLog::categoryFor("Chat");
}

} // namespace

void ChatViewModel::cancelChat(const QString &messageId)
{
    cancelChat(QUuid::fromString(messageId));
}

// Takes one of two ways. A run still in preparing has not reached chat.send, so it is finished
// here at once; a later phase needs the gateway, and that work goes to the coordinator as a task
// with a cancellation token.
void ChatViewModel::cancelChat(const QUuid &messageId)
{
    const auto run = m_taskState->run(messageId);
    if (!run || run->phase.isTerminal()) {
        qCCritical(stopLog()).noquote() << QStringLiteral("cancelChat: no session bound to msgId %1 — abort skipped")
                                               .arg(ChatMessage::uuidText(messageId).left(8));
        return;
    }
    // The flag is set before anything else because the turn's coroutines test it after their
    // awaits. `run` is a copy taken earlier, so the phase tested below is the one from before this
    // event.
    m_taskState->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::cancellationRequested));
    if (run->phase.kind == ChatRunPhase::Case::preparing) {
        finishCancelledChatRun(messageId);
        return;
    }
    QPointer<ChatViewModel> self(this);
    m_coordinator->scheduleCancellation(messageId, [self, messageId](ChatRunCancellationToken token) -> QCoro::Task<> {
        if (self)
            co_await self->attemptBackendCancellation(messageId, token);
    });
}

QCoro::Task<> ChatViewModel::attemptBackendCancellation(QUuid messageId, ChatRunCancellationToken token)
{
    QPointer<ChatViewModel> self(this);
    std::shared_ptr<ChatGatewayPort> gateway = m_gateway;
    const auto run = m_taskState->run(messageId);
    // The run may have ended between scheduling and this start, so everything is checked again.
    if (!run || run->phase.isTerminal() || !run->cancellationRequested || !gateway)
        co_return;
    const auto &binding = run->gatewayBinding;
    // Before the gateway has named a run, the idempotency key stands in as its id, as runTurn does
    // with currentRunId.
    const QString runId = binding.runId && !binding.runId->isEmpty() ? *binding.runId : binding.idempotencyKey;
    auto aborting = gateway->abortChat(binding.sessionKey, runId);
    const GatewayChatAbortResult result = co_await std::move(aborting);
    if (!self)
        co_return;

    // Reads the state anew on each call; the copy in `run` is out of date after an await.
    const auto flagged = [&] {
        const auto current = m_taskState->run(messageId);
        return current && current->cancellationRequested ? current : std::nullopt;
    };
    if (result.isConfirmed() && flagged()) {
        auto waiting = waitForAbortedStreamEvent(messageId, token);
        co_await std::move(waiting);
        if (!self)
            co_return;
        // If the aborted event ended the run during the wait, it must not be finished a second
        // time.
        if (const auto current = flagged(); current && !current->phase.isTerminal())
            finishCancelledChatRun(messageId);
        co_return;
    }
    // Without a confirmed abort the run may still be going on, so it is reconciled instead of
    // being marked cancelled.
    if (flagged())
        scheduleChatRunReconciliation(messageId);
}

// Gives no verdict: it returns alike on a missing or ended run, an interrupted sleep or the
// deadline, and the caller reads the state again.
QCoro::Task<> ChatViewModel::waitForAbortedStreamEvent(QUuid messageId, ChatRunCancellationToken token)
{
    QPointer<ChatViewModel> self(this);
    const QDateTime deadline = now().addMSecs(qint64(abortedEventWaitSeconds * 1000));
    while (self && now() < deadline) {
        const auto run = m_taskState->run(messageId);
        if (!run || run->phase.isTerminal())
            co_return;
        auto pausing = sleep(abortedEventPollSeconds, token);
        const bool slept = co_await std::move(pausing);
        if (!slept)
            co_return;
    }
}

void ChatViewModel::finishCancelledChatRun(const QUuid &messageId)
{
    const auto run = m_taskState->run(messageId);
    // The isolation starts before finishChatRun. QCoro tasks start eagerly, so its pending count
    // is already raised when the run turns terminal, and awaitStopIsolation can see it.
    if (run && run->phase.kind != ChatRunPhase::Case::preparing)
        isolateStoppedRunTranscript(messageId, run->gatewayBinding.sessionKey, run->gatewayBinding.idempotencyKey);
    finishChatRun(messageId, ChatRunTerminalOutcome::cancelled());
}

// The strings are taken by value because the coroutine outlives the caller's run copy.
QCoro::Task<> ChatViewModel::isolateStoppedRunTranscript(QUuid messageId, QString sessionKey, QString idempotencyKey)
{
    if (!m_stoppedRunIsolator)
        co_return;
    QPointer<ChatViewModel> self(this);
    // A count, not a flag: with two isolations for one message, the first to end leaves 1 and
    // waiters go on waiting.
    m_pendingIsolations[messageId] += 1;
    // The isolation may poll the core's files for a second; keep the window responsive.
    QFuture<StoppedRunIsolationOutcome> work = QtConcurrent::run(m_stoppedRunIsolator, sessionKey, idempotencyKey);
    const StoppedRunIsolationOutcome outcome = co_await work;
    using Kind = StoppedRunIsolationOutcome::Kind;
    switch (outcome.kind) {
    case Kind::isolated:
    case Kind::alreadyIsolated:
        qCInfo(stopLog()).noquote() << QStringLiteral("phase=chat_stop_isolated session=%1").arg(sessionKey);
        break;
    case Kind::skippedSessionAdvanced:
        qCCritical(stopLog()).noquote()
            << QStringLiteral("phase=chat_stop_isolation_skipped session=%1 reason=session_advanced").arg(sessionKey);
        break;
    case Kind::failed:
        qCCritical(stopLog()).noquote()
            << QStringLiteral("phase=chat_stop_isolation_failed session=%1 error=%2").arg(sessionKey, outcome.message);
        break;
    }
    if (!self)
        co_return;
    // The entry must be gone before the signal, or a woken waiter would find it and wait for a
    // signal that has already passed.
    if (--m_pendingIsolations[messageId] <= 0)
        m_pendingIsolations.remove(messageId);
    Q_EMIT stopIsolationFinished(messageId);
}

// Waits for the cancellation task first, since that task may start an isolation. Yields true if
// the run is gone or terminal.
QCoro::Task<bool> ChatViewModel::awaitStopIsolation(QUuid messageId)
{
    QPointer<ChatViewModel> self(this);
    auto cancelling = m_coordinator->waitForCancellation(messageId);
    co_await std::move(cancelling);
    // The signal also fires for other messages, so the entry is tested again after each one.
    while (self && m_pendingIsolations.contains(messageId)) {
        auto finished = qCoro(this, &ChatViewModel::stopIsolationFinished);
        co_await std::move(finished);
    }
    if (!self)
        co_return false;
    const auto run = m_taskState->run(messageId);
    co_return !run || run->phase.isTerminal();
}
