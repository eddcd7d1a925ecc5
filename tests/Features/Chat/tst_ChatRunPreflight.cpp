/*
 * Takes a run that was prepared for sending through the last gate before the gateway and checks
 * both the answer and what it leaves behind. A table row gives the run's phase, whether a stop was
 * requested and which key no longer matches; the test registers such a run, asks
 * canContinueChatRunAfterPreflight and then reads the task state and the reply. A refusal leaves
 * run and reply as they were, except when the stop came while the run was still preparing: then
 * the reply ends as cancelled and the run is gone.
 */
#include "ChatHarness.h"

#include <QTest>

// The last check before a prepared run reaches the gateway.
class tst_ChatRunPreflight : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void preflight_data()
    {
        using Case = ChatRunPhase::Case;
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("cancellationRequested");
        QTest::addColumn<QString>("sessionKeyChange"); // "upper", "" for the binding's own
        QTest::addColumn<bool>("otherIdempotencyKey");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("endedAsCancelled");
        QTest::newRow("same run, preparing") << true << int(Case::preparing) << false << "" << false << true << false;
        QTest::newRow("same run, streaming") << true << int(Case::streaming) << false << "" << false << true << false;
        QTest::newRow("not registered") << false << int(Case::preparing) << false << "" << false << false << false;
        QTest::newRow("completed") << true << int(Case::completed) << false << "" << false << false << false;
        QTest::newRow("failed") << true << int(Case::failed) << false << "" << false << false << false;
        QTest::newRow("cancelled") << true << int(Case::cancelled) << false << "" << false << false << false;
        // Session keys are compared with their case, so a key that differs in nothing but upper
        // case counts as another session.
        QTest::newRow("session key differs in case") << true << int(Case::preparing) << false << "upper" << false
                                                     << false << false;
        // The reply id and the session still match here; the idempotency key alone shows that the
        // run now belongs to a later send.
        QTest::newRow("prepared again for another send") << true << int(Case::preparing) << false << "" << true
                                                         << false << false;
        QTest::newRow("stopped while preparing") << true << int(Case::preparing) << true << "" << false << false
                                                 << true;
        // Once sending has begun a stop still refuses the run, but the run stays registered and
        // its reply stays loading.
        QTest::newRow("stopped while sending") << true << int(Case::sending) << true << "" << false << false << false;
    }
    void preflight()
    {
        QFETCH(bool, registered);
        QFETCH(int, phase);
        QFETCH(bool, cancellationRequested);
        QFETCH(QString, sessionKeyChange);
        QFETCH(bool, otherIdempotencyKey);
        QFETCH(bool, expected);
        QFETCH(bool, endedAsCancelled);
        ChatHarness h;
        ChatHarness::Turn turn = h.startTurn(ChatRunPhase::of(ChatRunPhase::Case(phase)));
        ChatRunState run = turn.run;
        run.cancellationRequested = cancellationRequested;
        // turn.run is a copy, so the flag set on it reaches the task state by taking the run out
        // and registering the changed copy.
        h.tasks().removeRun(turn.reply.id);
        h.tasks().registerRun(run);
        if (!registered)
            h.tasks().removeRun(turn.reply.id);
        // Empty for the row that is not registered, so the comparison at the end also shows that a
        // refusal registers no run.
        const std::optional<ChatRunState> before = h.tasks().run(turn.reply.id);
        const QString sessionKey = sessionKeyChange == QLatin1String("upper") ? run.gatewayBinding.sessionKey.toUpper()
                                                                              : run.gatewayBinding.sessionKey;
        const QString idempotencyKey = otherIdempotencyKey ? QStringLiteral("OTHER") : run.gatewayBinding.idempotencyKey;

        QCOMPARE(h.chat.canContinueChatRunAfterPreflight(turn.reply.id, sessionKey, idempotencyKey), expected);
        h.settle();

        if (endedAsCancelled) {
            QVERIFY(!h.tasks().run(turn.reply.id));
            QCOMPARE(h.liveMessage(turn.reply.id).taskStatus, ChatMessage::TaskStatus::cancelled);
        } else {
            QVERIFY(h.tasks().run(turn.reply.id) == before);
            QCOMPARE(h.liveMessage(turn.reply.id).taskStatus, ChatMessage::TaskStatus::loading);
        }
        // Nothing reaches the gateway but the release of the subscription.
        QCOMPARE(h.gateway->count("chat.") + h.gateway->count("sessions."), 0);
    }
};

// The test class is declared in this source file, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(tst_ChatRunPreflight)
#include "tst_ChatRunPreflight.moc"
