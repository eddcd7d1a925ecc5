/*
 * Runs up to four kinds of asynchronous operation per message: automatic background, hard
 * deadline, reconciliation and cancellation. Each schedule call cancels the entry of the same kind
 * and message, stores a new one with a fresh token and control, and starts a coroutine that either
 * waits for a deadline first or runs at once. The control carries the cancel flag in and the
 * finished signal out; the token lets a coroutine remove its own entry without touching a
 * successor's. Cancelling is cooperative, so an operation may still be running after its entry is
 * gone.
 */
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"

#include "Features/Chat/State/ChatRunClock.h"

#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace {

// Resumes on a later turn of the event loop, never inside the signal or timer
// callback that woke us (which may belong to an object about to go away).
void resumeSoon(std::coroutine_handle<> handle)
{
    QTimer::singleShot(0, [handle] { handle.resume(); });
}

struct ClockAwaiter
{
    ChatRunClock *clock;
    QDateTime deadline;
    ChatRunCancellationToken token;
    QObject *context;

    bool await_ready() const { return token->isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Both the cancel signal and the clock may fire, but a coroutine handle must not be
        // resumed twice for one suspension. The flag lets the first one win, and it is shared
        // because each callback holds its own copy of the lambda.
        auto resumed = std::make_shared<bool>(false);
        auto resumeOnce = [handle, resumed] {
            if (*resumed)
                return;
            *resumed = true;
            resumeSoon(handle);
        };
        // `context` belongs to the sleeping coroutine, so once that ends the connection and the
        // timer callback are dropped.
        QObject::connect(token.get(), &ChatRunCancellation::cancelled, context, resumeOnce);
        clock->wakeAt(deadline, context, resumeOnce);
    }
    void await_resume() const {}
};

struct FinishedAwaiter
{
    ChatRunCancellationToken control;

    // A finished control never emits again, so waiting for its signal would hang.
    bool await_ready() const { return control->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(control.get(), &ChatRunCancellation::finished, control.get(),
                         [handle] { resumeSoon(handle); }, Qt::SingleShotConnection);
    }
    void await_resume() const {}
};

struct FinishOnExit
{
    ChatRunCancellationToken control;
    // Runs on each way out of the coroutine, early return and exception included, so a waiter on
    // this control is woken in those cases too.
    ~FinishOnExit() { control->markFinished(); }
};

} // namespace

ChatRunLifecycleCoordinator::ChatRunLifecycleCoordinator(QObject *parent)
    : ChatRunLifecycleCoordinator(ChatRunClock::system(), parent)
{
}

ChatRunLifecycleCoordinator::ChatRunLifecycleCoordinator(ChatRunClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(&clock)
{
}

QHash<QUuid, ChatRunLifecycleCoordinator::Operation> &ChatRunLifecycleCoordinator::operations(Kind kind)
{
    switch (kind) {
    case Kind::automaticBackground: return m_automaticBackgroundOperations;
    case Kind::hardDeadline: return m_hardDeadlineOperations;
    case Kind::reconciliation: return m_reconciliationOperations;
    case Kind::cancellation: return m_cancellationOperations;
    }
    Q_UNREACHABLE();
}

bool ChatRunLifecycleCoordinator::isPending(Kind kind, const QUuid &messageId) const
{
    return const_cast<ChatRunLifecycleCoordinator *>(this)->operations(kind).contains(messageId);
}

void ChatRunLifecycleCoordinator::cancelEntry(Kind kind, const QUuid &messageId)
{
    // Taken out of the map before `cancel()` emits, so a slot that schedules again finds the place
    // free and its new entry is not removed.
    const auto entry = operations(kind).take(messageId);
    if (entry.control)
        entry.control->cancel();
}

ChatRunCancellationToken ChatRunLifecycleCoordinator::storeEntry(Kind kind, const QUuid &messageId, const QUuid &token)
{
    auto control = std::make_shared<ChatRunCancellation>();
    operations(kind).insert(messageId, Operation{token, control});
    return control;
}

void ChatRunLifecycleCoordinator::removeOperation(Kind kind, const QUuid &messageId, const QUuid &token)
{
    auto &map = operations(kind);
    const auto it = map.constFind(messageId);
    // If A is replaced by B under the same message and A ends late, A's token differs from B's,
    // and B's entry stays.
    if (it != map.cend() && it->token == token)
        map.remove(messageId);
}

void ChatRunLifecycleCoordinator::scheduleAutomaticBackground(const QUuid &messageId,
                                                              const std::optional<QDateTime> &deadline, Action action)
{
    cancelEntry(Kind::automaticBackground, messageId);
    if (!deadline)
        return;
    const QUuid token = QUuid::createUuid();
    auto control = storeEntry(Kind::automaticBackground, messageId, token);
    AsyncOperation asAsync = [action = std::move(action)](ChatRunCancellationToken) -> QCoro::Task<> {
        action();
        co_return;
    };
    runAfterDeadline(this, Kind::automaticBackground, messageId, token, *deadline, std::move(asAsync), control);
}

void ChatRunLifecycleCoordinator::scheduleHardDeadline(const QUuid &messageId, const QDateTime &deadline,
                                                       AsyncOperation action)
{
    cancelEntry(Kind::hardDeadline, messageId);
    const QUuid token = QUuid::createUuid();
    auto control = storeEntry(Kind::hardDeadline, messageId, token);
    runAfterDeadline(this, Kind::hardDeadline, messageId, token, deadline, std::move(action), control);
}

void ChatRunLifecycleCoordinator::scheduleReconciliation(const QUuid &messageId, AsyncOperation operation)
{
    cancelEntry(Kind::reconciliation, messageId);
    const QUuid token = QUuid::createUuid();
    auto control = storeEntry(Kind::reconciliation, messageId, token);
    runAtOnce(this, Kind::reconciliation, messageId, token, std::move(operation), control);
}

void ChatRunLifecycleCoordinator::scheduleCancellation(const QUuid &messageId, AsyncOperation operation)
{
    cancelEntry(Kind::cancellation, messageId);
    const QUuid token = QUuid::createUuid();
    auto control = storeEntry(Kind::cancellation, messageId, token);
    runAtOnce(this, Kind::cancellation, messageId, token, std::move(operation), control);
}

void ChatRunLifecycleCoordinator::cancelHardDeadline(const QUuid &messageId)
{
    cancelEntry(Kind::hardDeadline, messageId);
}

void ChatRunLifecycleCoordinator::finish(const QUuid &messageId)
{
    // An operation that calls this for its own message cancels its own control too, and runs on
    // until it checks the flag.
    for (Kind kind : {Kind::automaticBackground, Kind::hardDeadline, Kind::reconciliation, Kind::cancellation})
        cancelEntry(kind, messageId);
}

QCoro::Task<> ChatRunLifecycleCoordinator::waitForCancellation(const QUuid &messageId)
{
    const auto it = m_cancellationOperations.constFind(messageId);
    // With no entry there is nothing to wait for. With one, the wait lasts until the operation has
    // exited, not just until it is cancelled.
    if (it == m_cancellationOperations.cend())
        co_return;
    FinishedAwaiter finished{it->control};
    co_await finished;
}

QCoro::Task<bool> ChatRunLifecycleCoordinator::sleep(double seconds, ChatRunCancellationToken token)
{
    // Seconds become whole milliseconds with the rest cut off: 1.5 gives 1500, 0.0004 gives 0.
    return sleepUntil(m_clock->now().addMSecs(qint64(seconds * 1000.0)), std::move(token));
}

QCoro::Task<bool> ChatRunLifecycleCoordinator::sleepUntil(QDateTime deadline, ChatRunCancellationToken token)
{
    auto context = std::make_unique<QObject>();
    // A named awaiter: g++ 12 mishandles non-trivial temporaries inside co_await.
    ClockAwaiter wake{m_clock, deadline, token, context.get()};
    co_await wake;
    // A cancel that arrives between the timer firing and the delayed resume also gives false.
    co_return !token->isCancelled();
}

QCoro::Task<> ChatRunLifecycleCoordinator::runAfterDeadline(QPointer<ChatRunLifecycleCoordinator> self, Kind kind,
                                                            QUuid messageId, QUuid token, QDateTime deadline,
                                                            AsyncOperation action, ChatRunCancellationToken control)
{
    FinishOnExit finishing{control};
    const bool reached = co_await self->sleepUntil(deadline, control);
    // `self` is null here if the coordinator was destroyed during the sleep. After a cancel no
    // removal is needed, as `cancelEntry` takes the entry out before it cancels.
    if (!reached || !self)
        co_return;
    // The action may be a lambda coroutine that reads its captures from the closure; as a
    // parameter, `action` lives in this frame until the await is over.
    co_await action(control);
    if (self)
        self->removeOperation(kind, messageId, token);
}

QCoro::Task<> ChatRunLifecycleCoordinator::runAtOnce(QPointer<ChatRunLifecycleCoordinator> self, Kind kind,
                                                     QUuid messageId, QUuid token, AsyncOperation operation,
                                                     ChatRunCancellationToken control)
{
    FinishOnExit finishing{control};
    co_await operation(control);
    // The cancel check comes first because a cancelled operation has already lost its entry; the
    // token check in `removeOperation` still protects a successor.
    if (!control->isCancelled() && self)
        self->removeOperation(kind, messageId, token);
}
