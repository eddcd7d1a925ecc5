/*
 * Checks how three registries pair a pending request with its outcome through a reply that a
 * coroutine can await. A request is registered under an id; a later answer, a cancel or a second
 * registration under the same id ends its wait. Send requests are different in that deliveries are
 * recorded first and the result is worked out from the entry once it is taken. The tests mostly
 * look at the reply directly, and one awaits it to see when the waiter goes on.
 */
#include "Core/Gateway/GatewayChatAbortRequestRegistry.h"
#include "Core/Gateway/GatewayChatRunStatusRequestRegistry.h"
#include "Core/Gateway/GatewayChatSendRequestRegistry.h"

#include <QJsonDocument>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Calls the awaiter functions by hand, so a reply can be looked at without a coroutine; nullopt
// means that nothing has resumed it yet.
template<typename T>
std::optional<T> valueOf(const GatewayReply<T> &reply)
{
    return reply.await_ready() ? std::optional<T>(reply.await_resume()) : std::nullopt;
}

using SendRegistry = GatewayChatSendRequestRegistry;

// Registers one reply and returns it to the caller. The displaced-waiter test reads the outcome
// from the returned object, so copies of a reply have to share their state.
GatewayReply<GatewayChatSendResult> waiting(SendRegistry &registry, const QString &id, const QString &key, const QString &session)
{
    GatewayReply<GatewayChatSendResult> reply;
    registry.registerRequest(id, {key, session}, SendRegistry::Clock::now(), reply);
    return reply;
}

} // namespace

class tst_GatewayRegistries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deliveryObservations_data()
    {
        QTest::addColumn<QString>("runId");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("idempotencyKey");
        QTest::addColumn<bool>("secondWaiter"); // another request waits in the same session
        QTest::addColumn<GatewayChatSendResult>("expected");

        QTest::newRow("run id is the key") << "KEY" << "s" << "" << false << GatewayChatSendResult::acknowledged("KEY");
        QTest::newRow("idempotency key names the turn") << "gw-7" << "s" << "KEY" << false << GatewayChatSendResult::acknowledged("gw-7");
        // The run id matches no key and no idempotency key is given, so the session alone decides.
        // One waiter is there, \"S\" matches the registered \"s\", and the foreign run id is not
        // taken over.
        QTest::newRow("session only: delivered, keeps its own key") << "earlier-run" << "S" << "" << false
                                                                    << GatewayChatSendResult::acknowledged("KEY");
        // With two waiters in the session nobody can tell whose message arrived, so neither may be
        // confirmed.
        QTest::newRow("session shared by two waiters") << "earlier-run" << "s" << "" << true
                                                       << GatewayChatSendResult::deliveryUnconfirmed("KEY");
        // The key proves the delivery but there is no run id to adopt, so the result names the
        // request's own key.
        QTest::newRow("empty run id") << "" << "s" << "KEY" << false << GatewayChatSendResult::acknowledged("KEY");
        QTest::newRow("other session") << "x" << "t" << "" << false << GatewayChatSendResult::deliveryUnconfirmed("KEY");
    }

    void deliveryObservations()
    {
        QFETCH(QString, runId);
        QFETCH(QString, session);
        QFETCH(QString, idempotencyKey);
        QFETCH(bool, secondWaiter);
        QFETCH(GatewayChatSendResult, expected);
        SendRegistry registry;
        waiting(registry, "req-1", "KEY", "s");
        if (secondWaiter)
            waiting(registry, "req-2", "KEY-2", "S");
        // An empty column stands for an observation without an idempotency key.
        registry.recordDelivery(runId, session, idempotencyKey.isEmpty() ? std::nullopt : std::optional(idempotencyKey));
        const auto taken = registry.take("req-1");
        QVERIFY(taken);
        QCOMPARE(SendRegistry::chatSendResult(*taken), expected);
        // Taking an entry removes it, so a result can be claimed once.
        QVERIFY(!registry.take("req-1"));
    }

    // Both observations match by key; the second must not replace run-1 with run-2.
    void firstObservedRunIdStays()
    {
        SendRegistry registry;
        waiting(registry, "req", "KEY", "s");
        registry.recordDelivery("run-1", "s", QStringLiteral("KEY"));
        registry.recordDelivery("run-2", "s", QStringLiteral("KEY"));
        QCOMPARE(SendRegistry::chatSendResult(*registry.take("req")), GatewayChatSendResult::acknowledged("run-1"));
    }

    void reRegisteringResumesTheDisplacedWaiter()
    {
        SendRegistry sends;
        const auto displaced = waiting(sends, "id", "OLD", "s");
        // The old request counts as delivered from here on, yet its waiter still gets an
        // unconfirmed result when it is displaced.
        sends.recordDelivery("OLD", "s", std::nullopt);
        waiting(sends, "id", "NEW", "s");
        QCOMPARE(valueOf(displaced), GatewayChatSendResult::deliveryUnconfirmed("OLD"));
        // The new entry must not inherit the observation made for the old one under the same id.
        QVERIFY(!sends.take("id")->deliveryObserved);

        GatewayChatAbortRequestRegistry aborts;
        GatewayReply<GatewayChatAbortResult> firstAbort;
        aborts.registerRequest("id", QStringLiteral("r"), firstAbort);
        aborts.registerRequest("id", QStringLiteral("r"), {});
        QCOMPARE(valueOf(firstAbort), GatewayChatAbortResult::transportUnavailable());

        GatewayChatRunStatusRequestRegistry statuses;
        GatewayReply<GatewayChatRunStatusRequestRegistry::Result> firstStatus;
        statuses.registerRequest("id", "r", firstStatus);
        statuses.registerRequest("id", "r", {});
        // Two optionals are nested here: the outer one says that the waiter was resumed, the inner
        // one is empty because no snapshot came.
        QVERIFY(valueOf(firstStatus).has_value());
        QCOMPARE(*valueOf(firstStatus), std::nullopt);
    }

    void abortDecisions_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<std::optional<QString>>("expectedRun");
        QTest::addColumn<GatewayChatAbortResult>("result");
        // The same empty list gives two outcomes: a request for run \"r\" does not find its run in
        // it, while a request for any run is content with the aborted flag.
        const QByteArray emptyList = R"({"payload":{"aborted":true,"runIds":[]}})";
        QTest::newRow("empty list, given run") << emptyList << std::optional<QString>("r") << GatewayChatAbortResult::notRunning();
        QTest::newRow("empty list, any run") << emptyList << std::optional<QString>() << GatewayChatAbortResult::confirmed({});
        // One entry that is not a string spoils the whole list, so \"r\" is not found although it
        // is there.
        const QByteArray badList = R"({"payload":{"aborted":true,"runIds":["r",1]}})";
        QTest::newRow("list of mixed types, given run") << badList << std::optional<QString>("r") << GatewayChatAbortResult::notRunning();
        QTest::newRow("list of mixed types, any run") << badList << std::optional<QString>() << GatewayChatAbortResult::confirmed({});
        QTest::newRow("nothing aborted") << QByteArray(R"({"payload":{"aborted":false,"runIds":["r"]}})") << std::optional<QString>("r")
                                         << GatewayChatAbortResult::notRunning();
        QTest::newRow("no payload") << QByteArray(R"({})") << std::optional<QString>("r")
                                    << GatewayChatAbortResult::rejected(QStringLiteral("Malformed chat.abort response"));
    }

    void abortDecisions()
    {
        QFETCH(QByteArray, frame);
        QFETCH(std::optional<QString>, expectedRun);
        QFETCH(GatewayChatAbortResult, result);
        GatewayChatAbortRequestRegistry registry;
        GatewayReply<GatewayChatAbortResult> reply;
        registry.registerRequest("id", expectedRun, reply);
        QVERIFY(registry.resolve("id", GatewayChatAbortResponse::parse(QJsonDocument::fromJson(frame).object()), std::nullopt));
        QCOMPARE(valueOf(reply), result);
        // The first answer used up the entry, so neither a second answer nor a cancel finds
        // anything to end.
        QVERIFY(!registry.resolve("id", std::nullopt, std::nullopt));
        QVERIFY(!registry.cancel("id"));
    }

    void waiterContinuesFromTheEventLoop()
    {
        GatewayChatRunStatusRequestRegistry registry;
        GatewayReply<GatewayChatRunStatusRequestRegistry::Result> reply;
        registry.registerRequest("id", "run", reply);
        // The reply is passed as a parameter because a coroutine copies its parameters into its
        // own frame. A capture would live in the lambda object, which is gone before the coroutine
        // resumes.
        auto task = [](GatewayReply<GatewayChatRunStatusRequestRegistry::Result> waiter) -> QCoro::Task<QString> {
            const auto snapshot = co_await waiter;
            co_return snapshot ? snapshot->runId : QStringLiteral("none");
        }(reply);
        GatewayChatRunStatusSnapshot snapshot;
        snapshot.runId = QStringLiteral("run");
        QVERIFY(registry.resolve("id", QStringLiteral("run"), snapshot));
        QVERIFY(!task.isReady()); // resumed later, never inside the receive path
        // Runs the event loop until the task ends, which gives the waiter its chance to go on.
        QCOMPARE(QCoro::waitFor(task), QStringLiteral("run"));
    }
};

QTEST_GUILESS_MAIN(tst_GatewayRegistries)
#include "tst_GatewayRegistries.moc"
