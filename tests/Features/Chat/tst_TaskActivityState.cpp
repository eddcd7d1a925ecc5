/*
 * Checks the bookkeeping of chat runs and what follows from it. Runs are registered in a
 * TaskActivityState and then changed by events addressed to their message id; a real change emits
 * runsByMessageIdChanged, and a run that ends calls onRunReachedTerminal with its session id.
 * ChatActivityAssertion watches the same state and turns live runs into one hold on a
 * SleepInhibitor. A run has to be registered before its events, since an event for an unknown id
 * changes nothing. The last test applies the same rule of silence on no change to the stream
 * states of ChatRuntimeState.
 */
#include "Features/Chat/State/ChatActivityAssertion.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Platform/SleepInhibitor.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using P = ChatRunPhase::Case;
using E = ChatRunEvent::Case;

// Makes a live foreground run unless told otherwise. Each call creates a new message id, so
// several runs can share a session and still be told apart.
ChatRunState makeRun(const QUuid &sessionId, ChatRunPhase phase = ChatRunPhase::of(P::streaming),
                     ChatRunPlacement placement = ChatRunPlacement::foreground)
{
    ChatRunState run;
    run.identity = {QUuid::createUuid(), QStringLiteral("main"), sessionId};
    run.startedAt = QDateTime::currentDateTimeUtc();
    run.placement = placement;
    run.phase = phase;
    return run;
}

// Counts what the assertion asks of the machine.
struct CountingInhibitor : SleepInhibitor
{
    // The counters reveal repeated calls that the flag would hide: two holds in a row leave held
    // true but holds at 2.
    int holds = 0;
    int releases = 0;
    bool held = false;
    void hold(const QString &) override
    {
        ++holds;
        held = true;
    }
    void release() override
    {
        ++releases;
        held = false;
    }
};

} // namespace

class tst_TaskActivityState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One hold from the first live run to the end of the last, whichever way
    // each ends; a run given up on (connection lost) holds nothing.
    void machineStaysAwakeWhileAnyRunIsLive_data()
    {
        // The enum value travels as an int and is cast back to E in the test body.
        QTest::addColumn<int>("ending");
        QTest::newRow("completed") << int(E::completed);
        QTest::newRow("failed") << int(E::failed);
        QTest::newRow("cancelled") << int(E::cancelled);
        QTest::newRow("recovery exhausted") << int(E::recoveryExhausted);
    }
    void machineStaysAwakeWhileAnyRunIsLive()
    {
        QFETCH(int, ending);
        TaskActivityState state;
        CountingInhibitor inhibitor;
        // Declared after the state and the inhibitor it refers to, so it is destroyed before them.
        ChatActivityAssertion assertion(&state, inhibitor);
        QCOMPARE(inhibitor.holds, 0);

        const ChatRunState first = makeRun(QUuid::createUuid(), ChatRunPhase::of(P::preparing));
        state.registerRun(first);
        QVERIFY(inhibitor.held);
        const ChatRunState second = makeRun(QUuid::createUuid());
        state.registerRun(second);
        state.applyRunEvent(first.identity.messageId, ChatRunEvent::of(E::receivedDelta));
        // A preparing run already counts as live. The second run and the delta come while the hold
        // is in place, so neither asks for another.
        QCOMPARE(inhibitor.holds, 1);

        state.applyRunEvent(first.identity.messageId, ChatRunEvent::of(E(ending)));
        // The second run is still live, so the end of the first must not release anything.
        QVERIFY(inhibitor.held);
        state.applyRunEvent(second.identity.messageId, ChatRunEvent::of(E(ending)));
        QVERIFY(!inhibitor.held);
        QCOMPARE(inhibitor.releases, 1);

        state.registerRun(makeRun(QUuid::createUuid()));
        // The live count went back to zero in between, so this run needs a new hold: one before,
        // two now.
        QCOMPARE(inhibitor.holds, 2);
    }

    void quittingReleasesALiveRunsHold()
    {
        TaskActivityState state;
        // Lives outside the inner block so that the count can still be read after the assertion is
        // destroyed.
        CountingInhibitor inhibitor;
        {
            ChatActivityAssertion assertion(&state, inhibitor);
            state.registerRun(makeRun(QUuid::createUuid()));
            QVERIFY(inhibitor.held);
            assertion.release();
            QVERIFY(!inhibitor.held);
            state.registerRun(makeRun(QUuid::createUuid())); // the app is going: no new hold
            QCOMPARE(inhibitor.holds, 1);
        }
        // The explicit release() and the destructor together make one release, not two.
        QCOMPARE(inhibitor.releases, 1);

        ChatActivityAssertion second(&state, inhibitor); // runs live at its start hold at once
        QVERIFY(inhibitor.held);
    }

    void singleRunEventsPublishOnlyChangesAndReportTheEndOnce()
    {
        TaskActivityState state;
        QList<QUuid> ended;
        state.onRunReachedTerminal = [&](const QUuid &id) { ended.append(id); };
        const ChatRunState run = makeRun(QUuid::createUuid());
        state.registerRun(run);
        // Created after registerRun, so a signal from the registration is not part of the counts
        // below.
        QSignalSpy published(&state, &TaskActivityState::runsByMessageIdChanged);

        state.applyRunEvent(run.identity.messageId, ChatRunEvent::of(E::receivedDelta)); // already streaming
        state.applyRunEvent(QUuid::createUuid(), ChatRunEvent::of(E::completed));        // unknown run
        QCOMPARE(published.count(), 0);

        state.bindGatewayRun(run.identity.messageId, QStringLiteral("r1"));
        QCOMPARE(state.run(run.identity.messageId)->gatewayBinding.runId, std::optional<QString>(QStringLiteral("r1")));
        state.applyRunEvent(run.identity.messageId, ChatRunEvent::of(E::completed));
        state.applyRunEvent(run.identity.messageId, ChatRunEvent::of(E::failed));
        state.applyRunEvent(run.identity.messageId, ChatRunEvent::of(E::movedToBackground));
        // One signal for the binding and one for completed. The later failed and movedToBackground
        // reach a run that has ended, so they change nothing and emit nothing.
        QCOMPARE(published.count(), 2);
        QCOMPARE(ended, QList<QUuid>{run.identity.sessionId});
    }

    void bulkEventsPublishOnceThenCallBack()
    {
        TaskActivityState state;
        const QUuid session = QUuid::createUuid();
        const ChatRunState a = makeRun(session);
        const ChatRunState b = makeRun(session, ChatRunPhase::of(P::preparing), ChatRunPlacement::background);
        // Already ended when registered; the bulk events below must pass it by.
        const ChatRunState done = makeRun(session, ChatRunPhase::of(P::completed));
        for (const auto &run : {a, b, done})
            state.registerRun(run);

        QSignalSpy published(&state, &TaskActivityState::runsByMessageIdChanged);
        // Starts at -1 so that a callback that never ran cannot be mistaken for one that ran
        // before any signal.
        int publishedWhenCalled = -1;
        QList<QUuid> ended;
        state.onRunReachedTerminal = [&](const QUuid &id) {
            ended.append(id);
            publishedWhenCalled = published.count();
            // Run a must be terminal whichever run the callback is for, so all runs are updated
            // before the first call. A failure here leaves only the lambda, not the test method.
            QVERIFY(state.run(a.identity.messageId)->phase.isTerminal());
        };

        state.applyRunEventToActiveRuns(ChatRunEvent::of(E::movedToBackground));
        state.applyRunEventToActiveRuns(ChatRunEvent::of(E::movedToBackground)); // changes nothing now
        // Only a really moves, since b was in the background from the start; the repeated event
        // finds both there and emits nothing.
        QCOMPARE(published.count(), 1);
        QCOMPARE(state.run(done.identity.messageId)->placement, ChatRunPlacement::foreground);

        state.applyRunEventToActiveRuns(ChatRunEvent::of(E::cancelled));
        QCOMPARE(published.count(), 2);
        // The callback runs once for each run that ends, not once for each session: a and b give
        // the same id twice, and done adds none.
        QCOMPARE(ended, (QList<QUuid>{session, session}));
        // The move gave the first signal and the cancellation the second, so a value of 2 shows
        // that the signal goes out before the callback.
        QCOMPARE(publishedWhenCalled, 2);

        TaskActivityState empty;
        QSignalSpy emptyPublished(&empty, &TaskActivityState::runsByMessageIdChanged);
        empty.applyRunEventToActiveRuns(ChatRunEvent::of(E::cancelled));
        QCOMPARE(emptyPublished.count(), 0);
    }

    void retries()
    {
        TaskActivityState state;
        QSignalSpy published(&state, &TaskActivityState::runsByMessageIdChanged);
        // The result is the number of runs that were retried; with none there is no signal either.
        QCOMPARE(state.requestTransportRecoveryRetry(), 0);
        QCOMPARE(published.count(), 0);

        QList<ChatRunState> lost;
        for (int i = 0; i < 3; ++i) {
            lost.append(makeRun(QUuid::createUuid(), ChatRunPhase::connectionLost(5)));
            state.registerRun(lost.last());
        }
        const ChatRunState unavailable = makeRun(QUuid::createUuid(), ChatRunPhase::recoveryUnavailable(4));
        state.registerRun(unavailable);
        // Forgets the signals from the registrations, so that the next count covers the retry
        // alone.
        published.clear();

        // Three of the four runs have lost their connection and are retried under one signal. The
        // one in recoveryUnavailable is not counted.
        QCOMPARE(state.requestTransportRecoveryRetry(), 3);
        QCOMPARE(published.count(), 1);
        QCOMPARE(state.run(lost[0].identity.messageId)->phase, ChatRunPhase::of(P::connecting));

        QVERIFY(!state.requestRunReconciliationRetry(lost[1].identity.messageId)); // now connecting
        QVERIFY(!state.requestRunReconciliationRetry(QUuid::createUuid()));
        // Still accepted, which shows that the transport retry above left this run alone. The two
        // kinds of retry also lead to different phases, connecting there and reconciling here.
        QVERIFY(state.requestRunReconciliationRetry(unavailable.identity.messageId));
        QCOMPARE(state.run(unavailable.identity.messageId)->phase, ChatRunPhase::of(P::reconciling));
    }

    void queriesSkipTerminalRuns()
    {
        TaskActivityState state;
        const QUuid session = QUuid::createUuid();
        const ChatRunState foreground = makeRun(session);
        ChatRunState review = makeRun(QUuid::createUuid(), ChatRunPhase::of(P::sending), ChatRunPlacement::background);
        review.executionKind = ChatRunExecutionKind::localImageReviewBatch;
        ChatRunState endedCancelling = makeRun(session, ChatRunPhase::of(P::cancelled));
        // Combines an ended phase with a pending cancellation, so cancellingRun must look at the
        // phase as well as at this flag.
        endedCancelling.cancellationRequested = true;
        for (const auto &run : {foreground, review, endedCancelling})
            state.registerRun(run);

        // The shared session is listed because of its live foreground run; the ended run in it
        // would not be enough.
        QCOMPARE(state.inflightSessionIds(), (QSet<QUuid>{session, review.identity.sessionId}));
        QCOMPARE(state.foregroundTaskIds(), QSet<QUuid>{foreground.identity.messageId});
        QCOMPARE(state.backgroundTaskIds(), QSet<QUuid>{review.identity.messageId});
        QCOMPARE(state.foregroundTaskId(session), std::optional<QUuid>(foreground.identity.messageId));
        QVERIFY(!state.hasForegroundTask(review.identity.sessionId));
        QCOMPARE(state.runIds(session), QSet<QUuid>{foreground.identity.messageId});
        QVERIFY(!state.cancellingRun(session));
        // Lookup by message id still finds the ended run: it is skipped by the queries, not
        // removed.
        QVERIFY(state.run(endedCancelling.identity.messageId));

        // A request to cancel does not end the run. It stays live, so cancellingRun now finds it
        // where it found nothing before.
        state.applyRunEvent(foreground.identity.messageId, ChatRunEvent::of(E::cancellationRequested));
        QCOMPARE(state.cancellingRun(session)->identity.messageId, foreground.identity.messageId);
    }

    void equalStreamUpdatesNotifyNobody()
    {
        ChatRuntimeState runtime;
        QSignalSpy published(&runtime, &ChatRuntimeState::activeStreamStatesByMessageIdChanged);
        const QUuid id = QUuid::createUuid();
        const QList<ChatActivityEvent> events{ChatActivityEvent(ChatActivityEvent::Kind::ranCommands, 1, QStringList{"ls"}, 0)};
        runtime.updateActiveStreamState(id, QStringLiteral("Hel"), {});
        runtime.updateActiveStreamState(id, QStringLiteral("Hel"), {});
        runtime.updateActiveStreamState(id, QStringLiteral("Hel"), events);
        // The first call publishes the new text, the second is equal and silent, and the third has
        // the same text but new events, which makes two.
        QCOMPARE(published.count(), 2);
        QCOMPARE(runtime.activeStreamStatesByMessageId().value(id).activityEvents, events);
    }
};

QTEST_GUILESS_MAIN(tst_TaskActivityState)
#include "tst_TaskActivityState.moc"
