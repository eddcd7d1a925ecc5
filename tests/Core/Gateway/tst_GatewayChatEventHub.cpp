/*
 * Checks which subscribers of the chat event hub hear which event, without any network. A test
 * opens streams with a subscriber id, an expected run key and a session, broadcasts events and
 * drains the streams to see what arrived. Until bindRun ties a subscriber to a run, it hears
 * unclaimed runs of its session; afterwards it hears its bound runs. Events wait in the stream, so
 * no event loop is needed.
 */
#include "Core/Gateway/GatewayChatEventHub.h"
#include "Core/Gateway/GatewayChatEventStream.h"

#include <QTest>

namespace {

// Takes what is waiting and empties the stream, so a later call sees just the events broadcast
// since. It stops at the first empty result and does not wait.
QList<GatewayChatEvent> drain(GatewayChatEventStream &stream)
{
    QList<GatewayChatEvent> events;
    while (auto event = stream.takeNext())
        events.append(*event);
    return events;
}

} // namespace

class tst_GatewayChatEventHub : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOfOneSessionSeparateOnceBound()
    {
        const auto hub = GatewayChatEventHub::create();
        const auto a = hub->stream("A", "key-a", "agent:main:s");
        const auto b = hub->stream("B", "key-b", "agent:main:s");
        // Neither subscriber is bound and the run belongs to nobody yet, so both hear it. The
        // session key is written in capitals to show that its case does not matter.
        hub->broadcast(GatewayChatEvent::delta("run-a", "AGENT:MAIN:S", "x"));
        QCOMPARE(drain(*a).size(), 1);
        QCOMPARE(drain(*b).size(), 1);

        hub->bindRun("A", "run-a", "agent:main:s");
        hub->bindRun("B", "run-b", "agent:main:s");
        hub->broadcast(GatewayChatEvent::delta("run-a", "agent:main:s", "y"));
        // The run is B's, but the session is a different one, so B hears nothing. The event before
        // it was for run-a and misses B as well.
        hub->broadcast(GatewayChatEvent::delta("run-b", "agent:main:other", "z"));
        QCOMPARE(drain(*a), QList<GatewayChatEvent>{GatewayChatEvent::delta("run-a", "agent:main:s", "y")});
        QVERIFY(drain(*b).isEmpty());

        // A second bound run keeps the first.
        hub->bindRun("A", "run-a2", "agent:main:s");
        hub->broadcast(GatewayChatEvent::delta("run-a", "agent:main:s", "1"));
        hub->broadcast(GatewayChatEvent::delta("run-a2", "agent:main:s", "2"));
        QCOMPARE(drain(*a).size(), 2);
    }

    void onlyItsOwnRunEndsAnUnconfirmedTurn()
    {
        const auto hub = GatewayChatEventHub::create();
        const auto turn = hub->stream("T", "KEY", "agent:main:s");
        // A final event from a run that is neither bound nor known by key could belong to an
        // earlier turn. It must not be delivered or end this one, although the session matches.
        hub->broadcast(GatewayChatEvent::final_("earlier-run", "agent:main:s", "old reply"));
        QVERIFY(drain(*turn).isEmpty());
        QVERIFY(hub->hasSubscription("T"));

        // The run id is new to the hub; the idempotency key alone shows that this is the turn's
        // own run. Its final event is delivered, finishes the stream and removes the subscription.
        hub->broadcast(GatewayChatEvent::final_("gw-run", "agent:main:s", "mine").withIdempotencyKey(QStringLiteral("KEY")));
        QCOMPARE(drain(*turn), QList<GatewayChatEvent>{GatewayChatEvent::final_("gw-run", "agent:main:s", "mine")});
        QVERIFY(turn->isFinished());
        QVERIFY(!hub->hasSubscription("T"));
        hub->broadcast(GatewayChatEvent::final_("gw-run", "agent:main:s", "again"));
        QVERIFY(drain(*turn).isEmpty());
    }

    void transportReachesEveryoneAndEndsNothing()
    {
        const auto hub = GatewayChatEventHub::create();
        const auto a = hub->stream("A", "r1", "s1");
        const auto b = hub->stream("B", "r2", "s2");
        // One subscriber is bound and the other is not, to show that binding does not matter for
        // connection changes.
        hub->bindRun("B", "r2", "s2");
        hub->broadcast(GatewayChatEvent::transport(GatewayConnectionState::reconnecting(1, 5)));
        QCOMPARE(drain(*a).size(), 1);
        QCOMPARE(drain(*b).size(), 1);
        QVERIFY(!a->isFinished() && !b->isFinished());
        QCOMPARE(hub->subscriberCount(), 2);
    }

    void replacingUnsubscribingAndDropping()
    {
        const auto hub = GatewayChatEventHub::create();
        auto first = hub->stream("X", "r", "s");
        // The same id replaces the earlier subscription, whose stream is finished by that.
        const auto second = hub->stream("X", "r", "s");
        QVERIFY(first->isFinished());
        first.reset(); // its end must not remove the newer subscription
        QVERIFY(hub->hasSubscription("X"));

        hub->unsubscribe("X");
        QVERIFY(second->isFinished());
        hub->broadcast(GatewayChatEvent::delta("r", "s", "late"));
        QVERIFY(drain(*second).isEmpty());

        auto dropped = hub->stream("Y", "r", "s");
        // Letting go of the last reference to a stream is enough to unsubscribe; no explicit call
        // is needed.
        dropped.reset();
        QCOMPARE(hub->subscriberCount(), 0);
    }

    void slowReaderKeepsTheNewest128()
    {
        const auto hub = GatewayChatEventHub::create();
        const auto stream = hub->stream("A", "r", "s");
        // 200 events go in and nobody reads. With room for 128, the oldest 72, numbered 0 to 71,
        // are dropped, so 72 comes first and 199 last.
        for (int i = 0; i < 200; ++i)
            hub->broadcast(GatewayChatEvent::delta("r", "s", QString::number(i)));
        const auto events = drain(*stream);
        QCOMPARE(events.size(), 128);
        QCOMPARE(events.first().text(), QStringLiteral("72"));
        QCOMPARE(events.last().text(), QStringLiteral("199"));
    }

    void activityWithoutSessionReachesOnlyItsRun()
    {
        const auto hub = GatewayChatEventHub::create();
        const auto bound = hub->stream("A", "r1", "s");
        hub->bindRun("A", "r1", "s");
        const auto open = hub->stream("B", "KEY-B", "other");
        const GatewayActivityEvent step{GatewayActivityEvent::Kind::readFiles, QStringLiteral("f"), QStringLiteral("k")};
        // Without a session there is nothing but the run or the key to go by. r1 reaches A, which
        // is bound to it; r9 reaches nobody; r8 reaches B through its key. That makes one event
        // for either stream.
        hub->broadcast(GatewayChatEvent::activity("r1", std::nullopt, step));
        hub->broadcast(GatewayChatEvent::activity("r9", std::nullopt, step));
        hub->broadcast(GatewayChatEvent::activity("r8", std::nullopt, step).withIdempotencyKey(QStringLiteral("KEY-B")));
        QCOMPARE(drain(*bound).size(), 1);
        QCOMPARE(drain(*open).size(), 1);
    }

    // What an unbound turn "T" (expecting the run of its key "KEY" in session "s")
    // hears of a delta, after the hub has seen what `setUp` sets up.
    void unboundTurnHearsOnlyRunsThatMayBeItsOwn_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("runId");
        QTest::addColumn<QString>("idempotencyKey");
        QTest::addColumn<bool>("heard");
        QTest::newRow("unknown run of its session") << "" << "r" << "" << true;
        QTest::newRow("its own key") << "" << "r" << "KEY" << true;
        QTest::newRow("another turn's key") << "" << "r" << "OTHER" << false;
        QTest::newRow("run bound to another turn") << "bind r to U" << "r" << "" << false;
        // The claim on a run outlasts its subscriber: once bound to U, the run is not open to
        // others even after U has left.
        QTest::newRow("run bound to a turn that stopped listening") << "bind r to U, U leaves" << "r" << "" << false;
        QTest::newRow("run another turn expects") << "U expects r" << "r" << "" << false;
        QTest::newRow("late delta of an ended run") << "r ends" << "r" << "" << false;
        // The end of a run weighs more than a matching key, so a straggler is not taken for the
        // start of a new turn.
        QTest::newRow("late delta of an ended run with its key") << "r ends" << "r" << "KEY" << false;
    }

    void unboundTurnHearsOnlyRunsThatMayBeItsOwn()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, runId);
        QFETCH(QString, idempotencyKey);
        QFETCH(bool, heard);
        const auto hub = GatewayChatEventHub::create();
        // Held until the test ends, because dropping the stream would unsubscribe U and turn the
        // other rows into the "U leaves" case.
        std::shared_ptr<GatewayChatEventStream> other;
        if (setUp.startsWith(QLatin1String("bind r to U"))) {
            other = hub->stream("U", "U-KEY", "s");
            hub->bindRun("U", "r", "s");
            if (setUp.endsWith(QLatin1String("U leaves")))
                hub->unsubscribe("U");
        } else if (setUp == QLatin1String("U expects r")) {
            other = hub->stream("U", "r", "s");
        } else if (setUp == QLatin1String("r ends")) {
            hub->broadcast(GatewayChatEvent::aborted("r", "s"));
        }
        // T subscribes after the set-up, so it hears nothing of it and the count below covers the
        // delta alone.
        const auto turn = hub->stream("T", "KEY", "s");
        const GatewayChatEvent event = GatewayChatEvent::delta(runId, "s", "words");
        hub->broadcast(idempotencyKey.isEmpty() ? event : event.withIdempotencyKey(idempotencyKey));
        QCOMPARE(drain(*turn).size(), heard ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(tst_GatewayChatEventHub)
#include "tst_GatewayChatEventHub.moc"
