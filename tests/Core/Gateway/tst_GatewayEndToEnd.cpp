#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "GatewayTestSupport.h"
#include "StandInGateway.h"
#include "TestHome.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <QCoro/QCoroTask>

namespace {

using State = GatewayConnectionState;

QString newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Reads the file again on each call, so tests can poll it while the client writes. Invalid JSON or
// a missing key yields an empty object, because each Qt JSON step falls back to an empty value;
// isEmpty() therefore means that no operator token is stored.
QJsonObject operatorToken(const TestHome &home)
{
    return QJsonDocument::fromJson(home.readFile(QStringLiteral(".orvane/identity/device-auth.json")))
        .object()
        .value("tokens")
        .toObject()
        .value("operator")
        .toObject();
}

// Reads a run's events until its stream ends; returns the last one.
std::optional<GatewayChatEvent> lastEvent(GatewayChatEventStream &stream)
{
    std::optional<GatewayChatEvent> last;
    // waitFor() runs the event loop until the next event or the end of the stream. A stream that
    // never ends would block here, and one that ends without an event leaves the result empty.
    while (auto event = QCoro::waitFor(stream.next()))
        last = event;
    return last;
}

} // namespace

class tst_GatewayEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Declared before the gateway, which is built on a reference to it: members are destroyed in
    // reverse order, so the home outlives the gateway.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<StandInGateway> m_gateway;

    // Builds a client without connecting it, so a test can attach recorders first. The scale
    // multiplies the client's delays: at 0.05 a wait of 30 s takes 1.5 s.
    std::unique_ptr<GatewayClient> client(const QString &token = {}, double scale = 0.05)
    {
        auto made = std::make_unique<GatewayClient>(m_gateway->port(), token);
        made->setClockScale(scale);
        return made;
    }

    std::unique_ptr<GatewayClient> connectedClient()
    {
        auto made = client(m_gateway->token());
        made->connect();
        // QVERIFY cannot be used here, since its bare return does not compile in a function that
        // returns a value. After 10 s without a connection the gateway's output is logged and the
        // unconnected client is still returned, so the failure shows up in the caller's checks.
        if (!QTest::qWaitFor([&] { return made->isConnected(); }, 10000))
            qWarning("never connected: %s", m_gateway->output().constData());
        return made;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_gateway = std::make_unique<StandInGateway>(*m_home);
        // The log check and the rejection rows below repeat this literal, so the three places must
        // change together.
        m_gateway->setToken(QStringLiteral("gw-secret"));
        QVERIFY2(m_gateway->start(), m_gateway->output().constData());
    }

    void cleanup()
    {
        // The gateway goes first because it was constructed on the home.
        m_gateway.reset();
        m_home.reset();
    }

    void signedConnectIsAcceptedAndPaired()
    {
        LogCapture logs;
        const auto gateway = connectedClient();
        // Polled, as the token may reach the file only after the client reports that it is
        // connected. The size check also guards the loop below: every line contains an empty
        // string, so an empty token would fail there for the wrong reason.
        QTRY_COMPARE(operatorToken(*m_home).value("token").toString().size(), 43);
        QVERIFY(gateway->capturedProcessEpoch() == 1u);
        QVERIFY(logs.contains(QStringLiteral("Connect: signing v3 device payload")));
        const QString deviceToken = operatorToken(*m_home).value("token").toString();
        for (const QString &line : logs.lines()) {
            QVERIFY(!line.contains(deviceToken));
            QVERIFY(!line.contains(QLatin1String("gw-secret")));
        }
    }

    void rejections_data()
    {
        QTest::addColumn<QString>("clientToken");
        QTest::addColumn<QJsonObject>("hooks");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("tokenCleared");
        // Has the gateway refuse one connect. The outer code is UNAUTHORIZED, but the test expects
        // the client to report the more specific code nested under details.
        const QJsonObject revoked{{"rejectConnect", QJsonObject{{"times", 1},
                                                                {"error", QJsonObject{{"code", "UNAUTHORIZED"}, {"message", "device token revoked"},
                                                                                      {"details", QJsonObject{{"code", "DEVICE_TOKEN_MISMATCH"}}}}}}}};
        // Here the client sends the right gateway token and the hook causes the refusal. In the
        // next row there is no hook and the token itself is wrong, which must leave the stored
        // device token alone.
        QTest::newRow("device token mismatch") << "gw-secret" << revoked << "DEVICE_TOKEN_MISMATCH" << true;
        QTest::newRow("wrong gateway token") << "wrong" << QJsonObject() << "GATEWAY_TOKEN_INVALID" << false;
    }

    void rejections()
    {
        QFETCH(QString, clientToken);
        QFETCH(QJsonObject, hooks);
        QFETCH(QString, detail);
        QFETCH(bool, tokenCleared);
        {
            // A first client pairs so that a device token is on disk; without it the final check
            // could not tell a cleared token from one never stored. The block destroys this client
            // before the second one connects.
            const auto paired = connectedClient();
            QTRY_VERIFY(!operatorToken(*m_home).isEmpty());
            paired->disconnect();
        }
        m_gateway->writeHooks(hooks);
        const auto gateway = client(clientToken, 1000); // no reconnection during the test
        StateRecorder recorder(*gateway);
        gateway->connect();
        QTRY_VERIFY(gateway->lastConnectError().has_value());
        QCOMPARE(gateway->lastConnectError()->detailCode, detail);
        // The whole list is compared, so an extra or repeated state fails too. The scale of 1000
        // stretches the back-off and keeps the list at the first announced retry.
        QTRY_COMPARE(recorder.states, (QList<State>{State::connecting(), State::disconnected(), State::reconnecting(1, 5)}));
        QCOMPARE(operatorToken(*m_home).isEmpty(), tokenCleared);
    }

    void silentGatewayTimesOutTheHandshake()
    {
        m_gateway->pause();
        LogCapture logs;
        // At this scale the 30 s handshake limit passes in 0.6 s, although the log message still
        // names the unscaled 30 s.
        const auto gateway = client(m_gateway->token(), 0.02);
        StateRecorder recorder(*gateway);
        gateway->connect();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.contains(State::reconnecting(1, 5)), 5000);
        QVERIFY(logs.contains(QStringLiteral("Gateway protocol handshake timed out after 30s")));
        m_gateway->resume();
        // connect() is not called again: the client's own retries must get through once the
        // gateway answers.
        QTRY_VERIFY_WITH_TIMEOUT(gateway->isConnected(), 10000);
    }

    void stoppedGatewayExhaustsTheBackOff()
    {
        const auto gateway = connectedClient();
        // Made after the connection is up, so the list below starts with the loss of the link and
        // holds no connecting state.
        StateRecorder recorder(*gateway);
        m_gateway->stop();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.contains(State::recoveryExhausted(5)), 10000);
        QCOMPARE(recorder.states, (QList<State>{State::reconnecting(1, 5), State::reconnecting(2, 5), State::reconnecting(3, 5),
                                                State::reconnecting(4, 5), State::reconnecting(5, 5), State::recoveryExhausted(5)}));
        QVERIFY(m_gateway->start());
        // Once the attempts are used up, the test restarts the gateway and asks for a new
        // connection explicitly.
        gateway->connect();
        QTRY_VERIFY_WITH_TIMEOUT(gateway->isConnected(), 10000);
    }

    void overduePongForcesAReconnect()
    {
        const auto gateway = connectedClient();
        StateRecorder recorder(*gateway);
        LogCapture logs;
        // Pausing silences the gateway instead of stopping it, so the client has to notice the
        // loss through the missing pong, as the log check confirms.
        m_gateway->pause();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.contains(State::reconnecting(1, 5)), 10000);
        QVERIFY(logs.contains(QStringLiteral("Heartbeat: pong overdue by")));
        m_gateway->resume();
        QTRY_VERIFY_WITH_TIMEOUT(gateway->isConnected(), 10000);
    }

    void healthyIdleLinkStaysUp()
    {
        const auto gateway = connectedClient();
        StateRecorder recorder(*gateway);
        // Counting starts here, so heartbeats sent before the recorder was in place do not help to
        // reach the goal.
        const quint64 before = gateway->heartbeatsSent();
        // Four heartbeats answered, each within the pong time-out.
        QTRY_VERIFY_WITH_TIMEOUT(gateway->heartbeatsSent() >= before + 5, 30000);
        QVERIFY(recorder.states.isEmpty());
    }

    void restartedGatewayBumpsTheEpoch()
    {
        const auto gateway = connectedClient();
        const auto epoch = gateway->capturedProcessEpoch();
        QVERIFY(epoch);
        // A start estimate within 5 s counts as the same process, so the first
        // one must be older than that when the next one starts.
        const std::optional<QDateTime> started = gateway->currentProcessFingerprint().startedAtEstimate;
        QVERIFY(started);
        // The tolerance is in seconds, so it is converted to milliseconds and given a margin of
        // 500: with 5 s the wait ends once the estimate is more than 5500 ms old.
        QTRY_VERIFY_WITH_TIMEOUT(started->msecsTo(QDateTime::currentDateTimeUtc())
                                     > qint64(GatewayProcessIdentity::sameProcessTolerance * 1000) + 500,
                                 15000);
        QVERIFY(gateway->allowsChatSendProbe(epoch));
        // The restart waits for the new gateway, so the link may already be
        // lost and back when it returns: both are recorded from before it.
        QSignalSpy linkChanges(gateway.get(), &GatewayClient::isConnectedChanged);
        QVERIFY(m_gateway->restart());
        // Two changes are the drop and the return. Waiting for isConnected() alone could succeed
        // on the old link before its loss is noticed.
        QTRY_VERIFY_WITH_TIMEOUT(linkChanges.size() >= 2, 10000);
        QCOMPARE(linkChanges.first().first().toBool(), false);
        QTRY_VERIFY_WITH_TIMEOUT(gateway->isConnected(), 10000);
        QCOMPARE(gateway->capturedProcessEpoch(), std::optional<quint64>(*epoch + 1));
        // The same captured epoch allowed a probe before the restart; now that the process has
        // changed it must be refused.
        QVERIFY(!gateway->allowsChatSendProbe(epoch));
    }

    void turnIsAcknowledgedStreamedAndInHistory()
    {
        const auto gateway = connectedClient();
        const QString key = newKey();
        const QString session = QStringLiteral("agent:main:%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Subscribed before sending, so that no early event is missed. The run id is not known
        // yet, so the key stands in for it until bindEventSubscription() supplies the acknowledged
        // one.
        const auto stream = gateway->subscribeToEvents(key, key, session);
        const auto sent = QCoro::waitFor(gateway->chatSend(session, "standin: echo text=\"Hello back\"", key));
        QCOMPARE(sent, GatewayChatSendResult::acknowledged(key));
        gateway->bindEventSubscription(key, sent.runId, session);
        QCOMPARE(lastEvent(*stream), GatewayChatEvent::final_(key, session, "Hello back"));

        const auto status = QCoro::waitFor(gateway->fetchChatRunStatus(key));
        QVERIFY(status);
        QCOMPARE(gatewayChatRunStateRawValue(status->state), QStringLiteral("completed"));
        const auto history = QCoro::waitFor(gateway->fetchChatRecoverySnapshot(session));
        QVERIFY(history);
        QCOMPARE(history->assistantMessages.size(), 1);
        QCOMPARE(history->assistantMessages.first().idempotencyKey, key);
        // Looks the answer up by the run's own start and end times, which ties the history to the
        // status fetched above.
        QVERIFY(history->latestAssistantMessage(*status->startedAt, *status->endedAt));
        QCOMPARE(history->historyMessages.first().role, QStringLiteral("user"));

        // The run has already ended, so aborting it must report that nothing was running rather
        // than confirm an abort.
        QCOMPARE(QCoro::waitFor(gateway->abortChat(session, key)), GatewayChatAbortResult::notRunning());
        const auto unknown = QCoro::waitFor(gateway->fetchChatRunStatus(newKey()));
        QVERIFY(unknown && unknown->indicatesNoRegisteredRun());
    }

    void unansweredSendCountsAsDeliveredOnceItsRunIsSeen()
    {
        const auto gateway = connectedClient();
        const QString key = newKey();
        const QString session = QStringLiteral("agent:main:%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The send must still resolve as acknowledged, with the key as its run id, although the
        // text asks the gateway for no acknowledgement.
        QCOMPARE(QCoro::waitFor(gateway->chatSend(session, "standin: no-ack", key)), GatewayChatSendResult::acknowledged(key));
    }

    void runningTurnIsAborted()
    {
        const auto gateway = connectedClient();
        const QString key = newKey();
        const QString session = QStringLiteral("agent:main:%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        const auto stream = gateway->subscribeToEvents(key, key, session);
        QCOMPARE(QCoro::waitFor(gateway->chatSend(session, "standin: hang", key)).kind, GatewayChatSendResult::Kind::acknowledged);
        QCOMPARE(QCoro::waitFor(gateway->abortChat(session, key)), GatewayChatAbortResult::confirmed({key}));
        // Reading to the end of the stream shows that the abort also closes it, with the aborted
        // event as the last one.
        QCOMPARE(lastEvent(*stream)->kind(), GatewayChatEvent::Kind::aborted);
    }
};

QTEST_GUILESS_MAIN(tst_GatewayEndToEnd)
#include "tst_GatewayEndToEnd.moc"
