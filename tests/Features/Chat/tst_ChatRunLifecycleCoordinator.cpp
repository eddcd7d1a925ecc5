/*
 * Checks when scheduled chat run operations start, how they are replaced or cancelled, and when
 * they stop counting as pending. Time comes from a fake clock that the tests move by hand, while
 * the event loop is run separately to let due work and coroutines proceed. Operations are kept by
 * kind and run id, so scheduling the same pair again replaces the earlier one. Gates hold an
 * operation open, which lets a test act while it is still under way.
 */
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"

#include "FakeChatRunClock.h"
#include "PendingEvents.h"

#include <QCoroSignal>
#include <QTest>

namespace {

using Kind = ChatRunLifecycleCoordinator::Kind;

// Drains the event loop until `done` or a short real-time limit.
bool settle(const std::function<bool()> &done)
{
    // Suits things that must happen, as it returns early on success and false after two seconds.
    // Where something must not happen, the tests use PendingEvents::runChains instead of waiting
    // out the limit.
    return QTest::qWaitFor(done, 2000);
}

// Keeps no memory of being opened: a waiter that arrives after open waits for the next signal. One
// open releases all that are waiting at that moment.
class Gate : public QObject
{
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

QCoro::Task<> waitFor(Gate *gate)
{
    co_await qCoro(gate, &Gate::opened);
}

} // namespace

class tst_ChatRunLifecycleCoordinator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacedOperationNeverRunsNorRemovesItsSuccessor()
    {
        FakeChatRunClock clock;
        ChatRunLifecycleCoordinator coordinator(clock);
        const QUuid id = QUuid::createUuid();
        QStringList ran;
        coordinator.scheduleAutomaticBackground(id, clock.now().addSecs(60), [&] { ran << "first"; });
        coordinator.scheduleAutomaticBackground(id, clock.now().addSecs(120), [&] { ran << "second"; });
        // 90 seconds is past the first deadline of 60 but short of the second at 120. The later
        // step of 31 brings the clock to 121.
        clock.advance(90);
        PendingEvents::runChains();
        QVERIFY(ran.isEmpty());
        QVERIFY(coordinator.isPending(Kind::automaticBackground, id));

        clock.advance(31);
        QVERIFY(settle([&] { return !ran.isEmpty(); }));
        QCOMPARE(ran, QStringList{"second"});
        // The entry may be cleared a little after the action has run, so this gets a wait of its
        // own.
        QVERIFY(settle([&] { return !coordinator.isPending(Kind::automaticBackground, id); }));
    }

    void withdrawingWithoutDeadlineCancelsAndSchedulesNothing()
    {
        FakeChatRunClock clock;
        ChatRunLifecycleCoordinator coordinator(clock);
        const QUuid id = QUuid::createUuid();
        bool ran = false;
        coordinator.scheduleAutomaticBackground(id, clock.now().addSecs(5), [&] { ran = true; });
        // No deadline means withdraw: the earlier operation is cancelled and nothing takes its
        // place.
        coordinator.scheduleAutomaticBackground(id, std::nullopt, [&] { ran = true; });
        QVERIFY(!coordinator.isPending(Kind::automaticBackground, id));
        clock.advance(10);
        PendingEvents::runChains();
        QVERIFY(!ran);
    }

    void pastDeadlineRunsOnTheNextTurn()
    {
        FakeChatRunClock clock;
        ChatRunLifecycleCoordinator coordinator(clock);
        const QUuid id = QUuid::createUuid();
        bool ran = false;
        coordinator.scheduleHardDeadline(id, clock.now().addSecs(-1), [&](ChatRunCancellationToken) -> QCoro::Task<> {
            ran = true;
            co_return;
        });
        // Even an overdue operation must not run inside the scheduling call, so callers can finish
        // their own work first.
        QVERIFY(!ran);
        QVERIFY(settle([&] { return ran && !coordinator.isPending(Kind::hardDeadline, id); }));
    }

    void finishCancelsEveryKind()
    {
        FakeChatRunClock clock;
        ChatRunLifecycleCoordinator coordinator(clock);
        const QUuid id = QUuid::createUuid();
        Gate gate;
        bool sawCancel = false;
        bool deadlineRan = false;
        coordinator.scheduleHardDeadline(id, clock.now().addSecs(3600), [&](ChatRunCancellationToken) -> QCoro::Task<> {
            deadlineRan = true;
            co_return;
        });
        // Held at the gate so that it is still running when finish is called and can report what
        // its token says afterwards.
        coordinator.scheduleReconciliation(id, [&](ChatRunCancellationToken token) -> QCoro::Task<> {
            co_await waitFor(&gate);
            sawCancel = token->isCancelled();
        });
        coordinator.finish(id);
        // Finishing a run that was never scheduled must do no harm.
        coordinator.finish(QUuid::createUuid());
        for (Kind kind : {Kind::automaticBackground, Kind::hardDeadline, Kind::reconciliation, Kind::cancellation})
            QVERIFY(!coordinator.isPending(kind, id));

        // A newer reconciliation must survive the end of the cancelled one.
        coordinator.scheduleReconciliation(id, [&](ChatRunCancellationToken) -> QCoro::Task<> { co_await waitFor(&gate); });
        // The event loop has not run since scheduling, so both reconciliations must already be
        // waiting here for this one signal to release them.
        gate.open();
        // Goes beyond the deadline of 3600 seconds, which would fire now had it not been
        // cancelled.
        clock.advance(4000);
        PendingEvents::runChains();
        QVERIFY(sawCancel);
        QVERIFY(!deadlineRan);
        QVERIFY(!coordinator.isPending(Kind::reconciliation, id));
    }

    void cancelledReconciliationLeavesItsSuccessorAlone()
    {
        FakeChatRunClock clock;
        ChatRunLifecycleCoordinator coordinator(clock);
        const QUuid id = QUuid::createUuid();
        Gate first;
        Gate second;
        coordinator.scheduleReconciliation(id, [&](ChatRunCancellationToken) -> QCoro::Task<> { co_await waitFor(&first); });
        coordinator.scheduleReconciliation(id, [&](ChatRunCancellationToken) -> QCoro::Task<> { co_await waitFor(&second); });
        // The replaced operation ends late, while its successor holds the same kind and id. Its
        // clean-up must not remove the successor's entry.
        first.open();
        PendingEvents::runChains();
        QVERIFY(coordinator.isPending(Kind::reconciliation, id));
        second.open();
        QVERIFY(settle([&] { return !coordinator.isPending(Kind::reconciliation, id); }));
    }

    void waitForCancellationReturnsAfterTheOperation()
    {
        FakeChatRunClock clock;
        ChatRunLifecycleCoordinator coordinator(clock);
        const QUuid id = QUuid::createUuid();
        Gate gate;
        bool operationDone = false;
        bool waitDone = false;
        bool doneWhenWaitReturned = false;

        auto noWait = coordinator.waitForCancellation(id);
        // With no cancellation under way the task is complete at once, without a turn of the event
        // loop.
        QVERIFY(noWait.isReady());

        coordinator.scheduleCancellation(id, [&](ChatRunCancellationToken) -> QCoro::Task<> {
            co_await waitFor(&gate);
            operationDone = true;
        });
        coordinator.waitForCancellation(id).then([&] {
            waitDone = true;
            // Recorded inside the callback, because a check made later could not tell which of the
            // two finished first.
            doneWhenWaitReturned = operationDone;
        });
        PendingEvents::runChains();
        QVERIFY(!waitDone);
        gate.open();
        QVERIFY(settle([&] { return waitDone; }));
        QVERIFY(doneWhenWaitReturned);
    }

    void sleepIsCancellable()
    {
        FakeChatRunClock clock;
        ChatRunLifecycleCoordinator coordinator(clock);
        auto token = std::make_shared<ChatRunCancellation>();
        // Empty means still asleep, which has to be told apart from false, the answer for a
        // cancelled sleep.
        std::optional<bool> result;
        coordinator.sleep(15, token).then([&](bool reached) { result = reached; });
        // One second short of the 15, so only the cancellation can end the sleep.
        clock.advance(14);
        PendingEvents::runChains();
        QVERIFY(!result);
        token->cancel();
        QVERIFY(settle([&] { return result.has_value(); }));
        QCOMPARE(*result, false);
    }
};

QTEST_GUILESS_MAIN(tst_ChatRunLifecycleCoordinator)
#include "tst_ChatRunLifecycleCoordinator.moc"
