/*
 * Stops a run on request and has the stopped turn's transcript isolated. cancelChat flags the run,
 * finishes one that is still preparing at once and schedules an abort at the gateway for others.
 * After a confirmed abort the stream gets a short time to report the end before the run is
 * finished here; an unconfirmed one is left to reconciliation. The isolation runs in the
 * background, and awaitStopIsolation lets a caller wait for both the cancellation and the
 * isolation.
 */
#include "Features/Chat/Engine/ChatRunStopper.h"

#include "Features/Chat/Services/ChatGatewayPort.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/TaskActivityState.h"

#include "Platform/PhaseLog.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Looking every 0.1 seconds for 2 seconds gives about 20 looks at the run.
constexpr double abortedEventWaitSeconds = 2.0;
constexpr double abortedEventPollSeconds = 0.1;

const QLoggingCategory &stopLog()
{
    return PhaseLog::categoryFor("Chat");
}

void logIsolation(const StoppedRunIsolationOutcome &outcome, const QString &sessionKey)
{
    using Kind = StoppedRunIsolationOutcome::Kind;
    switch (outcome.kind) {
    case Kind::isolated:
    case Kind::alreadyIsolated:
        qCInfo(stopLog()).noquote() << PhaseLog::formatFields(QStringLiteral("chat_stop_isolated"),
                                                              {{QStringLiteral("session"), sessionKey}});
        break;
    case Kind::skippedSessionAdvanced:
        qCCritical(stopLog()).noquote() << PhaseLog::formatFields(
            QStringLiteral("chat_stop_isolation_skipped"),
            {{QStringLiteral("session"), sessionKey}, {QStringLiteral("reason"), QStringLiteral("session_advanced")}});
        break;
    case Kind::failed:
        qCCritical(stopLog()).noquote() << PhaseLog::formatFields(
            QStringLiteral("chat_stop_isolation_failed"),
            {{QStringLiteral("session"), sessionKey}, {QStringLiteral("error"), outcome.message}});
        break;
    }
}

} // namespace

ChatRunStopper::ChatRunStopper(ChatViewModel &chat)
    : QObject(&chat)
    , m_chat(chat)
{
}

void ChatRunStopper::cancelChat(const QUuid &messageId)
{
    const auto run = m_chat.taskState()->run(messageId);
    if (!run || run->phase.isTerminal()) {
        qCCritical(stopLog()).noquote() << QStringLiteral("cancelChat: no session bound to msgId %1 — abort skipped")
                                               .arg(ChatMessage::uuidText(messageId).left(8));
        return;
    }
    // The flag must be set before the abort is scheduled: attemptBackendCancellation returns at
    // once without it, and the reconciler repeats an unconfirmed abort only while it is set.
    m_chat.taskState()->applyRunEvent(messageId, ChatRunEvent::of(ChatRunEvent::Case::cancellationRequested));
    // This reads the copy taken before the event, so it tests the phase the run had when the stop
    // came.
    if (run->phase.kind == ChatRunPhase::Case::preparing) {
        finishCancelledChatRun(messageId);
        return;
    }
    QPointer<ChatRunStopper> self(this);
    m_chat.chatRunLifecycleCoordinator()->scheduleCancellation(
        messageId, [self, messageId](ChatRunCancellationToken token) -> QCoro::Task<> {
            if (self)
                co_await self->attemptBackendCancellation(messageId, token);
        });
}

QCoro::Task<> ChatRunStopper::attemptBackendCancellation(QUuid messageId, ChatRunCancellationToken token)
{
    QPointer<ChatRunStopper> self(this);
    std::shared_ptr<ChatGatewayPort> gateway = m_chat.gatewayPort();
    TaskActivityState *tasks = m_chat.taskState();
    const auto run = tasks->run(messageId);
    if (!run || run->phase.isTerminal() || !run->cancellationRequested || !gateway)
        co_return;
    const auto &binding = run->gatewayBinding;
    // An empty run id counts as none, and the abort then names the run by its idempotency key.
    const QString runId = binding.runId && !binding.runId->isEmpty() ? *binding.runId : binding.idempotencyKey;
    auto aborting = gateway->abortChat(binding.sessionKey, runId);
    const GatewayChatAbortResult result = co_await std::move(aborting);
    if (!self)
        co_return;

    // Reads the run anew at each call, because it may have gone or lost its flag during a wait.
    const auto flagged = [tasks, messageId] {
        const auto current = tasks->run(messageId);
        return current && current->cancellationRequested ? current : std::nullopt;
    };
    if (result.isConfirmed() && flagged()) {
        auto waiting = waitForAbortedStreamEvent(messageId, token);
        co_await std::move(waiting);
        if (!self)
            co_return;
        // A run that the stream's own event has ended during the wait must not be finished a
        // second time.
        if (const auto current = flagged(); current && !current->phase.isTerminal())
            finishCancelledChatRun(messageId);
        co_return;
    }
    // Without a confirmation the run may still be going, so it is not finished here;
    // reconciliation asks the gateway for its real state.
    if (flagged())
        m_chat.scheduleChatRunReconciliation(messageId);
}

QCoro::Task<> ChatRunStopper::waitForAbortedStreamEvent(QUuid messageId, ChatRunCancellationToken token)
{
    QPointer<ChatRunStopper> self(this);
    const QDateTime deadline = m_chat.now().addMSecs(qint64(abortedEventWaitSeconds * 1000));
    // Ends at the deadline, when the run is terminal or gone, or when the sleep is broken off. The
    // caller cannot tell these apart and therefore looks at the run again.
    while (self && m_chat.now() < deadline) {
        const auto run = m_chat.taskState()->run(messageId);
        if (!run || run->phase.isTerminal())
            co_return;
        auto pausing = m_chat.sleep(abortedEventPollSeconds, token);
        const bool slept = co_await std::move(pausing);
        if (!slept)
            co_return;
    }
}

void ChatRunStopper::finishCancelledChatRun(const QUuid &messageId)
{
    const auto run = m_chat.taskState()->run(messageId);
    // The task is not awaited. A QCoro task starts at once, so the pending count is already raised
    // when finishChatRun ends the run, and a later awaitStopIsolation sees it. The keys are passed
    // by value, as the coroutine outlives this call.
    if (run && run->phase.kind != ChatRunPhase::Case::preparing)
        isolateStoppedRunTranscript(messageId, run->gatewayBinding.sessionKey, run->gatewayBinding.idempotencyKey);
    m_chat.finishChatRun(messageId, ChatRunTerminalOutcome::cancelled());
}

QCoro::Task<> ChatRunStopper::isolateStoppedRunTranscript(QUuid messageId, QString sessionKey, QString idempotencyKey)
{
    if (!m_stoppedRunIsolator)
        co_return;
    QPointer<ChatRunStopper> self(this);
    // A count rather than a flag, as isolations for one message may overlap: with two running, the
    // first to end leaves 1 and the entry stays.
    m_pendingIsolations[messageId] += 1;
    // The isolation may poll the core's files for a second; keep the window responsive.
    QFuture<StoppedRunIsolationOutcome> work = QtConcurrent::run(m_stoppedRunIsolator, sessionKey, idempotencyKey);
    const StoppedRunIsolationOutcome outcome = co_await work;
    // Uses only the coroutine's own values, so the outcome is logged even when the stopper is
    // gone.
    logIsolation(outcome, sessionKey);
    if (!self)
        co_return;
    if (--m_pendingIsolations[messageId] <= 0)
        m_pendingIsolations.remove(messageId);
    // Sent after the entry is removed, so that a waiter woken by it finds the new count.
    Q_EMIT m_chat.stopIsolationFinished(messageId);
}

QCoro::Task<bool> ChatRunStopper::awaitStopIsolation(QUuid messageId)
{
    QPointer<ChatRunStopper> self(this);
    // Comes first because the cancellation is what starts the isolation; looking at the counts
    // earlier could miss it.
    auto cancelling = m_chat.chatRunLifecycleCoordinator()->waitForCancellation(messageId);
    co_await std::move(cancelling);
    // The signal is shared by all messages, so a wake-up may concern another one and the entry is
    // checked again.
    while (self && m_pendingIsolations.contains(messageId)) {
        auto finished = qCoro(&m_chat, &ChatViewModel::stopIsolationFinished);
        co_await std::move(finished);
    }
    if (!self)
        co_return false;
    // True only when the run is gone or terminal; a run that is still live after the waits gives
    // false.
    const auto run = m_chat.taskState()->run(messageId);
    co_return !run || run->phase.isTerminal();
}
