/*
 * Drives the reconciliation of a chat run whose outcome is unknown against a scripted gateway and
 * a clock the test moves by hand. A test queues statuses, histories or abort results, starts the
 * loop and advances time; the gateway's call log then shows how often "agent.wait" was asked. The
 * loop starts in one of two ways: scheduleChatRunReconciliation also carries the outcome through
 * to the message, while Probe calls reconcileChatRunOutcome directly and keeps the bare result.
 * Answers have to be queued before the loop starts, because starting it already sends the first
 * probe when the gateway is connected.
 */
#include "ChatHarness.h"

namespace {

using P = ChatRunPhase::Case;
using State = GatewayChatRunState;
using Result = ChatRunReconciliationResult;

// The two dates form the window in which a reply from the history counts as this run's. Left out,
// they stand for a gateway that reported no dates.
GatewayChatRunStatusSnapshot status(const QString &runId, State state, std::optional<QDateTime> startedAt = std::nullopt,
                                    std::optional<QDateTime> endedAt = std::nullopt)
{
    GatewayChatRunStatusSnapshot snapshot;
    snapshot.runId = runId;
    snapshot.state = state;
    snapshot.startedAt = startedAt;
    snapshot.endedAt = endedAt;
    return snapshot;
}

// A run that is reported as running although it got no further than the queue and no provider has
// started on it.
GatewayChatRunStatusSnapshot queuedWithoutRun(const QString &runId)
{
    GatewayChatRunStatusSnapshot snapshot = status(runId, State::running);
    snapshot.timeoutPhase = QStringLiteral("queue");
    snapshot.providerStarted = false;
    return snapshot;
}

// A history with a single assistant message; its date decides whether it falls inside the window
// given by status().
GatewayChatRecoverySnapshot history(const QString &reply, const QDateTime &at)
{
    GatewayChatRecoverySnapshot snapshot;
    snapshot.assistantMessages = {{reply, at, QStringLiteral("entry-a"), std::nullopt}};
    return snapshot;
}

// Runs the probe loop and keeps its result once it returns.
struct Probe
{
    // Empty for as long as the loop is still waiting, which is how the tests tell "not settled
    // yet" from an outcome.
    std::optional<Result> result;

    // The continuation writes through this, so the probe has to stay where it is until the loop
    // has returned.
    void start(ChatHarness &h, const QUuid &id)
    {
        h.chat.reconcileChatRunOutcome(id).then([this](Result r) { result = r; });
        ChatHarness::settle();
    }
};

} // namespace

class tst_ChatRunReconciliation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void completesFromHistoryWithinTheRunWindow()
    {
        ChatHarness h;
        const auto turn = h.startTurn(ChatRunPhase::of(P::reconciling));
        const QString runId = *turn.run.gatewayBinding.runId;
        const QDateTime t0 = h.clock.now();
        // The window runs from 0 to 20 s and the reply is dated 19 s, so it is taken as the
        // answer.
        h.gateway->statuses.push_back(status(runId, State::completed, t0, t0.addSecs(20)));
        GatewayChatRecoverySnapshot answer = history(QStringLiteral("The answer."), t0.addSecs(19));
        // The gateway marks the user's message with the idempotency key plus ":user". That suffix
        // is what ties the entry to the local message, which then takes over the id "entry-u".
        answer.historyMessages = {{QStringLiteral("user"), QStringLiteral("question"), t0, QStringLiteral("entry-u"),
                                   turn.run.gatewayBinding.idempotencyKey + QStringLiteral(":user")}};
        h.gateway->histories.push_back(answer);

        h.chat.scheduleChatRunReconciliation(turn.reply.id);
        h.settle();
        const ChatMessage reply = h.liveMessage(turn.reply.id);
        QCOMPARE(reply.content, QStringLiteral("The answer."));
        QCOMPARE(reply.taskStatus, ChatMessage::TaskStatus::completed);
        QVERIFY(!h.tasks().run(turn.reply.id));
        // the user message got its gateway entry id from the history
        QCOMPARE(h.runtime().messages("main").first().gatewayEntryId, std::optional<QString>(QStringLiteral("entry-u")));
    }

    void completedStatusWithoutReplyInHistoryParksTheRun_data()
    {
        QTest::addColumn<int>("endedAfter"); // seconds after the start; negative: ended before it
        QTest::addColumn<bool>("hasEnd");
        // The window is 0 to 5 s while the reply is dated 60 s, so it belongs to some other run.
        QTest::newRow("reply outside the window") << 5 << true;
        // With hasEnd false the endedAfter value is not used; without an end there is no window
        // that could admit the reply.
        QTest::newRow("no end date") << 0 << false;
        QTest::newRow("end before start") << -5 << true;
    }
    void completedStatusWithoutReplyInHistoryParksTheRun()
    {
        QFETCH(int, endedAfter);
        QFETCH(bool, hasEnd);
        ChatHarness h;
        const auto turn = h.startTurn(ChatRunPhase::of(P::reconciling));
        const QString runId = *turn.run.gatewayBinding.runId;
        const QDateTime t0 = h.clock.now();
        // Five answers: one for the probe sent at once and one after each of the four waits.
        for (int i = 0; i < 5; ++i) {
            h.gateway->statuses.push_back(status(runId, State::completed, t0,
                                                 hasEnd ? std::optional(t0.addSecs(endedAfter)) : std::nullopt));
            h.gateway->histories.push_back(history(QStringLiteral("late"), t0.addSecs(60)));
        }
        Probe probe;
        probe.start(h, turn.reply.id);
        // The waits double. Half a second before a wait is over the number of probes must not have
        // moved: log2(1) + 1 is 1 during the first wait and log2(8) + 1 is 4 during the last. The
        // fifth probe, after 15 s in total, gives up.
        for (double wait : {1, 2, 4, 8}) {
            QVERIFY(!probe.result);
            h.advance(wait - 0.5);
            QCOMPARE(h.gateway->count("agent.wait"), int(std::log2(wait)) + 1);
            h.advance(0.5);
        }
        QCOMPARE(probe.result, Result::awaitingRetry());
        // Parking keeps the run registered with the number of tries, so that a retry can pick it
        // up again.
        QCOMPARE(h.tasks().run(turn.reply.id)->phase, ChatRunPhase::recoveryUnavailable(5));
    }

    void gatewayVerdicts_data()
    {
        QTest::addColumn<GatewayChatRunStatusSnapshot>("answer");
        QTest::addColumn<bool>("probeAllowed");
        QTest::addColumn<QString>("content");
        QTest::addColumn<ChatMessage::TaskStatus>("status");
        const QString run = QStringLiteral("RUN");
        GatewayChatRunStatusSnapshot failedWithText = status(run, State::failed);
        failedWithText.errorMessage = QStringLiteral("model overloaded");
        // The streamed text is kept and the reason is set below it as a quoted notice. Such a
        // reply ends as completed, not as failed, and "Failed" stands in when the gateway gave no
        // reason.
        QTest::newRow("failed without message") << status(run, State::failed) << true << "partial\n\n---\n> ⚠️ Failed"
                                                << ChatMessage::TaskStatus::completed;
        QTest::newRow("failed with message") << failedWithText << true << "partial\n\n---\n> ⚠️ model overloaded"
                                             << ChatMessage::TaskStatus::completed;
        QTest::newRow("cancelled") << status(run, State::cancelled) << true << "partial" << ChatMessage::TaskStatus::cancelled;
        // The scripted status still says running, but with probeAllowed false the run is given up
        // as interrupted.
        QTest::newRow("gateway restarted since") << status(run, State::running) << false
                                                 << "partial\n\n---\n> ⚠️ Connection was interrupted. The response may be incomplete."
                                                 << ChatMessage::TaskStatus::completed;
    }
    void gatewayVerdicts()
    {
        QFETCH(GatewayChatRunStatusSnapshot, answer);
        QFETCH(bool, probeAllowed);
        QFETCH(QString, content);
        // Inside this function the fetched value hides the helper function status().
        QFETCH(ChatMessage::TaskStatus, status);
        ChatHarness h;
        auto turn = h.startTurn(ChatRunPhase::of(P::reconciling));
        // The data rows were built before any turn existed, so the run is bound to their fixed id
        // for the statuses to match it.
        h.tasks().bindGatewayRun(turn.reply.id, QStringLiteral("RUN"));
        h.runtime().updateActiveStreamState(turn.reply.id, QStringLiteral("partial"), {});
        h.gateway->probeAllowed = probeAllowed;
        h.gateway->statuses.push_back(answer);
        // With an empty history the final text can come from nothing but the streamed "partial"
        // and the verdict.
        h.gateway->histories.push_back(GatewayChatRecoverySnapshot{});
        h.chat.scheduleChatRunReconciliation(turn.reply.id);
        h.settle();
        QCOMPARE(h.liveMessage(turn.reply.id).content, content);
        QCOMPARE(h.liveMessage(turn.reply.id).taskStatus, status);
    }

    void resumedRunStreamsAndIsReprobedUntilItsFinalEvent()
    {
        ChatHarness h;
        const auto turn = h.startTurn(ChatRunPhase::of(P::reconciling));
        const QString runId = *turn.run.gatewayBinding.runId;
        GatewayChatRecoverySnapshot streaming;
        // The text of the run still in flight becomes the visible draft, and having text is what
        // moves the run to streaming.
        streaming.inFlightRun = GatewayInFlightRunSnapshot{runId, QStringLiteral("Half an ans")};
        // One answer more than the two probes expected, so a probe too many would find an answer
        // and be counted.
        for (int i = 0; i < 3; ++i) {
            h.gateway->statuses.push_back(status(runId, State::running));
            h.gateway->histories.push_back(streaming);
        }
        h.chat.scheduleChatRunReconciliation(turn.reply.id);
        h.settle();
        QCOMPARE(h.tasks().run(turn.reply.id)->phase, ChatRunPhase::of(P::streaming));
        QCOMPARE(h.runtime().activeStreamStatesByMessageId().value(turn.reply.id).visibleDraftText,
                 QStringLiteral("Half an ans"));
        // A run known to be alive is asked about again after 15 s, without the doubling waits of
        // an unanswered probe.
        h.advance(15);
        QCOMPARE(h.gateway->count("agent.wait"), 2);

        // The final event ends the probing too: a further minute adds no "agent.wait" to the two
        // so far.
        h.chat.finishChatRun(turn.reply.id, ChatRunTerminalOutcome::completed(QStringLiteral("Half an answer.")));
        h.advance(60);
        QCOMPARE(h.gateway->count("agent.wait"), 2);
        QCOMPARE(h.liveMessage(turn.reply.id).content, QStringLiteral("Half an answer."));
    }

    // No status is queued, so the probes go unanswered. They are sent at 0, 1, 3, 7 and 15 s, and
    // the fifth one parks the run.
    void unansweredProbesBackOffThenPark()
    {
        ChatHarness h;
        const auto turn = h.startTurn(ChatRunPhase::of(P::reconciling));
        Probe probe;
        probe.start(h, turn.reply.id);
        for (double wait : {1, 2, 4, 8})
            h.advance(wait);
        QCOMPARE(h.gateway->count("agent.wait"), 5);
        QCOMPARE(probe.result, Result::awaitingRetry());
        QCOMPARE(h.tasks().run(turn.reply.id)->phase, ChatRunPhase::recoveryUnavailable(5));
    }

    void unacknowledgedSendFailsAfterAMinute()
    {
        ChatHarness h;
        auto turn = h.startTurn(ChatRunPhase::of(P::waitingForResponse));
        // Registers the run again without a run id, as it stands when the gateway has not
        // acknowledged the send.
        h.tasks().removeRun(turn.reply.id);
        turn.run.gatewayBinding.runId.reset();
        h.tasks().registerRun(turn.run);
        const QString key = turn.run.gatewayBinding.idempotencyKey;
        for (int i = 0; i < 6; ++i) {
            h.gateway->statuses.push_back(queuedWithoutRun(key));
            h.gateway->histories.push_back(GatewayChatRecoverySnapshot{});
        }
        // The turn is 40 s old when probing starts. It is 55 s old after the first wait below,
        // still under the limit, and 70 s old after the second, when the send is given up as
        // failed.
        h.advance(40);
        Probe probe;
        probe.start(h, turn.reply.id);
        QVERIFY(!probe.result); // under a minute: waits like any unsettled run
        // Without a run id the probe asks by the idempotency key instead.
        QCOMPARE(h.gateway->calls.first(), QStringLiteral("agent.wait ") + key);
        h.advance(15);
        QVERIFY(!probe.result);
        h.advance(15);
        QCOMPARE(probe.result, Result::finish(ChatRunTerminalOutcome::failed(QStringLiteral("Failed to send message. Please try again."))));
    }

    void stopRequestedWhileDownAbortsOnReconnection()
    {
        ChatHarness h;
        const auto turn = h.startTurn(ChatRunPhase::of(P::reconciling));
        // The stop is recorded on the run while the phase stays reconciling, so the loop has to
        // look at the flag before it asks for a status.
        h.tasks().applyRunEvent(turn.reply.id, ChatRunEvent::of(ChatRunEvent::Case::cancellationRequested));
        // The abort names this run's id as stopped, which is enough to end the reply as cancelled
        // with no "agent.wait" at all.
        h.gateway->aborts.push_back(GatewayChatAbortResult::confirmed({*turn.run.gatewayBinding.runId}));
        h.chat.scheduleChatRunReconciliation(turn.reply.id);
        h.settle();
        QCOMPARE(h.gateway->count("agent.wait"), 0);
        QCOMPARE(h.liveMessage(turn.reply.id).taskStatus, ChatMessage::TaskStatus::cancelled);
    }

    void disconnectedGatewayIsMirroredOncePerSecond()
    {
        ChatHarness h;
        const auto turn = h.startTurn(ChatRunPhase::of(P::reconciling));
        h.gateway->connected = false;
        h.gateway->state = GatewayConnectionState::reconnecting(2, 5);
        Probe probe;
        probe.start(h, turn.reply.id);
        // Attempt 2 of 5 is copied from the connection into the run's phase; a second later the
        // changed connection state replaces it.
        QCOMPARE(h.tasks().run(turn.reply.id)->phase, ChatRunPhase::reconnecting(2, 5));
        h.gateway->state = GatewayConnectionState::connecting();
        h.advance(1);
        QCOMPARE(h.tasks().run(turn.reply.id)->phase, ChatRunPhase::of(P::connecting));
        // A hundred seconds offline, far beyond the 15 s after which unanswered probes park a run.
        // Time without a connection sends no probe and uses up no try.
        for (int i = 0; i < 100; ++i)
            h.clock.advance(1);
        h.settle();
        QVERIFY(!probe.result);
        QCOMPARE(h.gateway->count("agent.wait"), 0);
        // When the connection itself gives up, the loop returns at its next look and the run waits
        // in connectionLost for a retry.
        h.gateway->state = GatewayConnectionState::recoveryExhausted(5);
        h.advance(1);
        QCOMPARE(probe.result, Result::awaitingRetry());
        QCOMPARE(h.tasks().run(turn.reply.id)->phase, ChatRunPhase::connectionLost(5));
    }

    void runThatStaysRunningIsGivenUpAfterAnHour()
    {
        ChatHarness h;
        const auto turn = h.startTurn(ChatRunPhase::of(P::reconciling));
        const QString runId = *turn.run.gatewayBinding.runId;
        // More answers than the 241 probes allowed below, so that the script cannot run dry: an
        // unanswered probe would park the run instead of letting it reach the time limit.
        for (int i = 0; i < 400; ++i) {
            h.gateway->statuses.push_back(status(runId, State::running));
            h.gateway->histories.push_back(GatewayChatRecoverySnapshot{});
        }
        h.chat.scheduleChatRunReconciliation(turn.reply.id);
        h.settle();
        // 240 steps of 15 s make up the hour. With the probe sent at the start that allows 241
        // probes.
        for (int elapsed = 0; elapsed < 3600; elapsed += 15)
            h.advance(15);
        QCOMPARE(h.liveMessage(turn.reply.id).taskStatus, ChatMessage::TaskStatus::timedOut);
        QVERIFY(!h.tasks().run(turn.reply.id));
        // Giving up also tells the gateway to stop the run, once.
        QCOMPARE(h.gateway->count("chat.abort"), 1);
        QVERIFY(h.gateway->count("agent.wait") <= 241);
    }

    void reboundRunIsLeftToItsNewOwner()
    {
        ChatHarness h;
        auto turn = h.startTurn(ChatRunPhase::of(P::reconciling));
        h.tasks().removeRun(turn.reply.id);
        turn.run.gatewayBinding.runId.reset();
        h.tasks().registerRun(turn.run);
        Probe probe;
        probe.start(h, turn.reply.id); // no answer: waits 1 s
        // The binding changes while the loop sleeps. When it wakes it finds a run other than the
        // one it started with and returns without touching it.
        h.tasks().bindGatewayRun(turn.reply.id, QStringLiteral("now-known"));
        h.advance(1);
        QCOMPARE(probe.result, Result::noAction());
    }
};

QTEST_GUILESS_MAIN(tst_ChatRunReconciliation)
#include "tst_ChatRunReconciliation.moc"
