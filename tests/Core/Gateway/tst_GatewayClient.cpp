/*
 * Drives a real GatewayClient against a FakeGateway on the loopback interface. Before a test runs,
 * init gives it a fresh home and gateway; the test shapes the gateway's challenge or responder,
 * connects, and then checks results, published states, log lines and the frames the gateway
 * recorded. The client's waits are shortened by a clock scale so that time-outs and reconnects
 * happen within the test. QCoro::waitFor runs the event loop until a coroutine ends, which lets
 * client and gateway talk to each other on one thread.
 */
#include "Core/Auth/DeviceIdentity.h"
#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "FakeGateway.h"
#include "GatewayTestSupport.h"
#include "Ed25519Check.h"
#include "TestHome.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <QCoro/QCoroTask>


namespace {

using State = GatewayConnectionState;

bool verifies(const QByteArray &publicKey, const QString &payload, const QByteArray &signature)
{
    return opensslVerifiesEd25519(publicKey, payload.toUtf8(), signature);
}

// The system picks a free port and the server closes it again on return, so a client that connects
// there is refused.
int unusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Content that does not parse gives an empty object, so a token that was not stored shows up as a
// failed comparison.
QJsonObject tokenFile(const TestHome &home)
{
    return QJsonDocument::fromJson(home.readFile(QStringLiteral(".orvane/identity/device-auth.json"))).object();
}

// A gateway that answers every request of one method the same way.
FakeGateway::Responder answering(const QString &method, std::function<QJsonObject(const QJsonObject &)> reply)
{
    // The method and the reply function are captured by value, because the gateway calls this long
    // after answering() has returned. The connect request needs its own greeting, or the client
    // would never get as far as the method under test; other methods stay unanswered.
    return [method, reply](const QJsonObject &request) -> std::optional<QJsonObject> {
        if (request.value("method") == QLatin1String("connect"))
            return FakeGateway::hello(request);
        if (request.value("method").toString() == method)
            return reply(request);
        return std::nullopt;
    };
}

} // namespace

class tst_GatewayClient : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<FakeGateway> m_gateway;

    std::unique_ptr<GatewayClient> connectedClient(const QString &token = {})
    {
        auto client = std::make_unique<GatewayClient>(m_gateway->port(), token);
        // Waits are multiplied by this factor: a 30 s time-out takes 1.5 s here.
        client->setClockScale(0.05);
        client->connect();
        // A client that fails to connect is still returned, with a warning; the test then fails at
        // its own checks.
        if (!QTest::qWaitFor([&] { return client->isConnected(); }, 5000))
            qWarning("client never connected");
        return client;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, and cleanup after it, so
    // stored identities and tokens do not carry over.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_gateway = std::make_unique<FakeGateway>();
    }

    void cleanup()
    {
        // The gateway goes before the home, in the reverse order of their making.
        m_gateway.reset();
        m_home.reset();
    }

    void credentialsComeFromTheCoreConfiguration()
    {
        const GatewayClient::Credentials defaults = GatewayClient::configuredCredentials();
        // No configuration file exists yet in the fresh home, so these are the built-in values.
        QCOMPARE(defaults.port, 18789);
        QCOMPARE(defaults.token, QString());
        m_home->writeFile(".orvane/orvane.json", R"({"gateway":{"port":19001,"auth":{"token":"t0k"}}})");
        const GatewayClient::Credentials configured = GatewayClient::configuredCredentials();
        QCOMPARE(configured.port, 19001);
        QCOMPARE(configured.token, QStringLiteral("t0k"));
    }

    void eachCredentialFallsBackOnItsOwn_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("token");
        QTest::newRow("no gateway") << QByteArray(R"({"agents": {}})") << 18789 << "";
        QTest::newRow("no auth") << QByteArray(R"({"gateway": {"port": 19001}})") << 19001 << "";
        // A port written as text is refused and the default taken, while the token beside it is
        // still used.
        QTest::newRow("port as text") << QByteArray(R"({"gateway": {"port": "19001", "auth": {"token": "t"}}})") << 18789 << "t";
        // 1e10 is above the largest 32-bit int, 2147483647. It must lead to the default and not to
        // a port made from a truncated number.
        QTest::newRow("port past an int") << QByteArray(R"({"gateway": {"port": 1e10}})") << 18789 << "";
    }

    void eachCredentialFallsBackOnItsOwn()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, port);
        QFETCH(QString, token);
        m_home->writeFile(".orvane/orvane.json", config);
        const GatewayClient::Credentials credentials = GatewayClient::configuredCredentials();
        QCOMPARE(credentials.port, port);
        QCOMPARE(credentials.token, token);
    }

    void signedHandshakeIsAcceptedAndItsDeviceTokenStored()
    {
        // Replaces the default greeting, as a payload with content is sent as it is. The device
        // token in it is what the client has to store.
        m_gateway->responder = [](const QJsonObject &request) -> std::optional<QJsonObject> {
            return FakeGateway::hello(request, {{"snapshot", QJsonObject{{"uptimeMs", 120000}}},
                                                {"auth", QJsonObject{{"deviceToken", "dt-1"}, {"scopes", QJsonArray{"operator.admin"}}}}});
        };
        LogCapture logs;
        GatewayClient client(m_gateway->port(), QString());
        // The key is read or made by the first connect, not by the client's making.
        QVERIFY(!QFileInfo::exists(DeviceIdentityStore::identityPath()));
        StateRecorder recorder(client);
        client.connect();
        QVERIFY(QFileInfo::exists(DeviceIdentityStore::identityPath()));
        // Once connected, the gateway has recorded the connect request, so taking the first one
        // below is safe.
        QTRY_VERIFY(client.isConnected());
        QCOMPARE(recorder.states, (QList<State>{State::connecting(), State::connected()}));

        const QJsonObject params = m_gateway->requests("connect").first().value("params").toObject();
        // The client was given no token and the home holds none, so the auth object is sent empty.
        QCOMPARE(params.value("auth").toObject(), QJsonObject());
        QCOMPARE(params.value("role").toString(), QStringLiteral("operator"));
        QCOMPARE(params.value("client").toObject().value("id").toString(), QStringLiteral("orvane-macos"));
        const QJsonObject device = params.value("device").toObject();
        const DeviceIdentity identity = DeviceIdentityStore::loadOrCreate();
        QCOMPARE(device.value("id").toString(), identity.deviceId);
        QCOMPARE(device.value("nonce").toString(), QStringLiteral("n0nce"));
        // Rebuilds the text that was signed. The signature covers it byte for byte, so the order
        // of the fields, the scopes and the empty fields must match what the client joined
        // together. signedAt arrives as a JSON double and is turned into an integer, so that it
        // prints as plain digits.
        const QString payload = QStringLiteral("v3|%1|orvane-macos|ui|operator|operator.admin,operator.write,operator.approvals,operator.pairing|%2||n0nce|darwin|")
                                    .arg(identity.deviceId)
                                    .arg(qint64(device.value("signedAt").toDouble()));
        const QByteArray publicKey = QByteArray::fromBase64(device.value("publicKey").toString().toLatin1(), QByteArray::Base64UrlEncoding);
        // Ties the key in the request to the stored identity first; a valid signature alone would
        // only show that it fits the key sent with it.
        QCOMPARE(publicKey, *DeviceIdentityStore::rawPublicKeyBytes(identity.publicKeyPem));
        QVERIFY(verifies(publicKey, payload,
                         QByteArray::fromBase64(device.value("signature").toString().toLatin1(), QByteArray::Base64UrlEncoding)));

        // The token is filed under the role the client connected with, together with the scopes
        // the gateway granted.
        const QJsonObject stored = tokenFile(*m_home).value("tokens").toObject().value("operator").toObject();
        QCOMPARE(stored.value("token").toString(), QStringLiteral("dt-1"));
        QCOMPARE(stored.value("scopes").toArray(), QJsonArray{"operator.admin"});
        // The first accepted handshake gives epoch 1, the number a probe send is later compared
        // with.
        QVERIFY(client.capturedProcessEpoch() == 1u);
        // Secrets stay out of the log.
        for (const QString &line : logs.lines()) {
            QVERIFY2(!line.contains(QLatin1String("dt-1")), qPrintable(line));
            QVERIFY2(!line.contains(device.value("signature").toString()), qPrintable(line));
        }
    }

    void challengeWithoutUsableNonceConnectsWithoutDevice_data()
    {
        QTest::addColumn<QJsonObject>("challenge");
        // The rows cover a nonce that is missing, of the wrong type, or nothing but white space.
        QTest::newRow("no payload") << QJsonObject{{"type", "event"}, {"event", "connect.challenge"}};
        QTest::newRow("nonce not text") << QJsonObject{{"type", "event"}, {"event", "connect.challenge"}, {"payload", QJsonObject{{"nonce", 7}}}};
        QTest::newRow("blank nonce") << QJsonObject{{"type", "event"}, {"event", "connect.challenge"}, {"payload", QJsonObject{{"nonce", " \t "}}}};
    }

    void challengeWithoutUsableNonceConnectsWithoutDevice()
    {
        QFETCH(QJsonObject, challenge);
        // Set before the client is made, because the gateway sends its challenge as soon as a
        // socket opens.
        m_gateway->challenge = challenge;
        auto client = connectedClient(QStringLiteral("tok"));
        const QJsonObject params = m_gateway->requests("connect").first().value("params").toObject();
        // Without a nonce there is nothing to sign, so the device part is left out altogether and
        // the shared token has to do.
        QVERIFY(!params.contains("device"));
        QCOMPARE(params.value("auth").toObject().value("token").toString(), QStringLiteral("tok"));
    }

    void tokenRelatedRejectionClearsTheStoredToken()
    {
        // Two roles get a token. The rejection concerns the operator's, so the node's must survive
        // in the same file.
        const DeviceIdentity identity = DeviceIdentityStore::loadOrCreate();
        DeviceAuthTokenStore().saveToken(identity.deviceId, QStringLiteral("operator"), QStringLiteral("old"), {});
        DeviceAuthTokenStore().saveToken(identity.deviceId, QStringLiteral("node"), QStringLiteral("keep"), {});
        m_gateway->responder = [](const QJsonObject &request) -> std::optional<QJsonObject> {
            return FakeGateway::failure(request, QJsonObject{{"code", "UNAUTHORIZED"}, {"message", "nope"},
                                                             {"details", QJsonObject{{"code", "DEVICE_TOKEN_MISMATCH"}}}});
        };
        GatewayClient client(m_gateway->port(), QString());
        client.setClockScale(10); // keep the reconnection from running during the test
        StateRecorder recorder(client);
        client.connect();
        QTRY_VERIFY(client.lastConnectError().has_value());
        QCOMPARE(client.lastConnectError()->detailCode, QStringLiteral("DEVICE_TOKEN_MISMATCH"));
        // The rejection is published as a disconnection before the first of five reconnects is
        // announced.
        QTRY_COMPARE(recorder.states, (QList<State>{State::connecting(), State::disconnected(), State::reconnecting(1, 5)}));
        QCOMPARE(tokenFile(*m_home).value("tokens").toObject().keys(), QStringList{"node"});
    }

    void noChallengeTimesOutIntoAReconnect()
    {
        // The socket opens but the gateway says nothing, so the client waits for a challenge that
        // does not come.
        m_gateway->challenge.reset();
        LogCapture logs;
        GatewayClient client(m_gateway->port(), QString());
        // The 30 s wait shrinks to 0.15 s. The log still gives the unscaled time, which is why the
        // text below says 30s.
        client.setClockScale(0.005);
        StateRecorder recorder(client);
        client.connect();
        QTRY_VERIFY(recorder.contains(State::reconnecting(1, 5)));
        QVERIFY(logs.contains(QStringLiteral("Gateway protocol handshake timed out after 30s")));
        // The client must hold back its connect request until it has seen a challenge.
        QVERIFY(m_gateway->requests("connect").isEmpty());
    }

    void backOffDoublesThenGivesUp()
    {
        LogCapture logs;
        GatewayClient client(unusedPort(), QString());
        // The five delays add up to 1 + 2 + 4 + 8 + 16 = 31 s, which this scale turns into about
        // 62 ms.
        client.setClockScale(0.002);
        StateRecorder recorder(client);
        client.connect();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.contains(State::recoveryExhausted(5)), 10000);
        QCOMPARE(recorder.states, (QList<State>{State::connecting(), State::reconnecting(1, 5), State::reconnecting(2, 5),
                                                State::reconnecting(3, 5), State::reconnecting(4, 5), State::reconnecting(5, 5),
                                                State::recoveryExhausted(5)}));
        QStringList delays;
        for (const QString &line : logs.lines()) {
            // The delay is the last word of the line, for example "4.000000s" for the third
            // attempt. It is logged unscaled.
            if (line.startsWith(QLatin1String("Gateway reconnect attempt")))
                delays.append(line.section(QLatin1Char(' '), -1));
        }
        QCOMPARE(delays, (QStringList{"1.000000s", "2.000000s", "4.000000s", "8.000000s", "16.000000s"}));
        QVERIFY(logs.contains(QStringLiteral("Gateway recovery exhausted after 5 attempts")));

        // Nothing reconnects by itself any more; connect starts over.
        QVERIFY(!client.isReconnectPending());
        // One connecting, five reconnecting and one exhausted state make seven, so the states
        // after the next connect() start at index 7.
        QCOMPARE(recorder.states.size(), 7);
        client.connect();
        QTRY_VERIFY(recorder.states.size() >= 9);
        QCOMPARE(recorder.states.at(7), State::connecting());
        // The attempts count from 1 again, so a manual connect gets the full number of tries.
        QCOMPARE(recorder.states.at(8), State::reconnecting(1, 5));
    }

    void secondConnectIsIgnoredAndDisconnectTellsSubscribers()
    {
        auto client = connectedClient();
        // Started after the first connection is up, so what it holds comes from the second
        // connect().
        LogCapture logs;
        client->connect();
        QVERIFY(logs.contains(QStringLiteral("connect() ignored: socket already in flight")));
        QCOMPARE(m_gateway->connectionCount(), 1);

        const auto stream = client->subscribeToEvents("A", "run-a", "agent:main:s");
        client->disconnect();
        // The stream is read after disconnect() has returned, so the event must have been queued
        // and not lost with the connection.
        const auto event = QCoro::waitFor(stream->next());
        QVERIFY(event);
        QCOMPARE(event->transportState(), State::disconnected());
        QTRY_VERIFY(!client->isConnected());
        QCOMPARE(client->connectionState(), State::disconnected());
    }

    void chatSendResults_data()
    {
        QTest::addColumn<QString>("answer"); // "ack", "emptyRunId", "error", "silent"
        QTest::addColumn<bool>("eventFirst");
        QTest::addColumn<GatewayChatSendResult>("expected");
        QTest::newRow("acknowledged") << "ack" << false << GatewayChatSendResult::acknowledged("gw-run");
        // Without a usable run id, the idempotency key takes its place in the result. Whether the
        // message counts as delivered then depends on whether an event of that run was seen.
        QTest::newRow("empty run id, no event") << "emptyRunId" << false << GatewayChatSendResult::deliveryUnconfirmed("KEY-1");
        QTest::newRow("empty run id after an event") << "emptyRunId" << true << GatewayChatSendResult::acknowledged("KEY-1");
        // With no message of its own to show, the client gives the whole error object as text,
        // including the quotes inside it.
        QTest::newRow("refused") << "error" << false
                                 << GatewayChatSendResult::rejected(QStringLiteral("{code: INVALID_REQUEST, message: invalid thinking level \"max\"}"));
        QTest::newRow("time-out without event") << "silent" << false << GatewayChatSendResult::deliveryUnconfirmed("KEY-1");
        // The request itself is never answered, but the event shows that the gateway started the
        // run, so this must not be reported as unconfirmed.
        QTest::newRow("time-out after an event") << "silent" << true << GatewayChatSendResult::acknowledged("KEY-1");
    }

    void chatSendResults()
    {
        QFETCH(QString, answer);
        QFETCH(bool, eventFirst);
        QFETCH(GatewayChatSendResult, expected);
        // The row's values are captured by copy because the gateway calls this later, from the
        // event loop.
        m_gateway->responder = answering("chat.send", [this, answer, eventFirst](const QJsonObject &request) {
            // Sent from within the responder, so it goes out on the same socket ahead of the reply
            // and the client sees it first.
            if (eventFirst)
                m_gateway->send({{"type", "event"}, {"event", "chat"},
                                 {"payload", QJsonObject{{"state", "delta"}, {"runId", "KEY-1"}, {"sessionKey", "agent:main:s"},
                                                         {"message", "hi"}}}});
            if (answer == QLatin1String("ack"))
                return FakeGateway::answer(request, {{"runId", "gw-run"}, {"status", "started"}});
            if (answer == QLatin1String("emptyRunId"))
                return FakeGateway::answer(request, {{"runId", ""}});
            if (answer == QLatin1String("error"))
                return FakeGateway::failure(request, QJsonObject{{"code", "INVALID_REQUEST"}, {"message", "invalid thinking level \"max\""}});
            // The reply function has to return some frame. This one has no id, so it matches no
            // request and the client runs into its time-out.
            return QJsonObject{{"type", "ignored"}};
        });
        auto client = connectedClient();
        const GatewayChatSendResult result = QCoro::waitFor(client->chatSend("agent:main:s", "Hello", "KEY-1", {}, QString()));
        QCOMPARE(result, expected);

        const QJsonObject params = m_gateway->requests("chat.send").first().value("params").toObject();
        // keys() comes sorted. The empty optional arguments must not show up as keys of their own.
        QCOMPARE(params.keys(), (QStringList{"idempotencyKey", "message", "sessionKey"}));
    }

    void chatSendWithoutSocketOrAfterProcessChange()
    {
        GatewayClient offline(unusedPort(), QString());
        QCOMPARE(QCoro::waitFor(offline.chatSend("k", "m", "K")), GatewayChatSendResult::rejected(QStringLiteral("Gateway is not connected")));
        const auto changed = GatewayChatSendResult::rejected(QStringLiteral("Gateway process identity changed"));
        // This client has no socket either, but a probe is told that the process changed: the
        // epoch is checked before the connection.
        QCOMPARE(QCoro::waitFor(offline.chatSend("k", "m", "K", {}, {}, GatewayChatSendMode::probe(0))), changed);

        auto client = connectedClient();
        // After one handshake the epoch is 1, so neither a missing number nor 2 matches. Both
        // probes are refused before anything is sent.
        QCOMPARE(QCoro::waitFor(client->chatSend("k", "m", "K", {}, {}, GatewayChatSendMode::probe(std::nullopt))), changed);
        QCOMPARE(QCoro::waitFor(client->chatSend("k", "m", "K", {}, {}, GatewayChatSendMode::probe(2))), changed);
        QVERIFY(m_gateway->requests("chat.send").isEmpty());
    }

    void abortResults_data()
    {
        QTest::addColumn<QJsonObject>("reply"); // payload, or {"error": …}
        QTest::addColumn<std::optional<QString>>("runId");
        QTest::addColumn<GatewayChatAbortResult>("expected");
        const QJsonObject other{{"aborted", true}, {"runIds", QJsonArray{"other"}}};
        // The gateway says it aborted something, but "mine" is not in its list, so the requested
        // run was not running. Without a given run, as in the next row, the same reply is a
        // confirmation.
        QTest::newRow("other run, given run") << other << std::optional<QString>("mine") << GatewayChatAbortResult::notRunning();
        QTest::newRow("other run, any run") << other << std::optional<QString>() << GatewayChatAbortResult::confirmed({"other"});
        // The flag must be a real boolean. The text "true" makes the reply malformed and does not
        // count as a yes.
        QTest::newRow("aborted as text") << QJsonObject{{"aborted", "true"}} << std::optional<QString>("mine")
                                         << GatewayChatAbortResult::rejected(QStringLiteral("Malformed chat.abort response"));
        // The error has no message, so its code is shown, and a number has to become text for
        // that.
        QTest::newRow("numeric error code") << QJsonObject{{"error", QJsonObject{{"code", 42}}}} << std::optional<QString>("mine")
                                            << GatewayChatAbortResult::rejected(QStringLiteral("42"));
        QTest::newRow("confirmed") << QJsonObject{{"aborted", true}, {"runIds", QJsonArray{"mine"}}} << std::optional<QString>("mine")
                                   << GatewayChatAbortResult::confirmed({"mine"});
    }

    void abortResults()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(std::optional<QString>, runId);
        QFETCH(GatewayChatAbortResult, expected);
        m_gateway->responder = answering("chat.abort", [reply](const QJsonObject &request) {
            // A row with an "error" key becomes a refusal; the rest are sent as the payload of a
            // successful answer.
            if (reply.contains("error"))
                return FakeGateway::failure(request, reply.value("error"));
            return FakeGateway::answer(request, reply);
        });
        auto client = connectedClient();
        QCOMPARE(QCoro::waitFor(client->abortChat("agent:main:s", runId)), expected);
        const QJsonObject params = m_gateway->requests("chat.abort").first().value("params").toObject();
        // The run id is left out of the request when none is given, instead of being sent empty.
        QCOMPARE(params.contains("runId"), runId.has_value());
    }

    void sessionPatchesAndUnansweredRequests()
    {
        // The answers say ok false and carry no error. The patch calls below must return true all
        // the same, so their result does not follow this flag.
        m_gateway->responder = answering("sessions.patch", [](const QJsonObject &request) {
            return QJsonObject{{"type", "res"}, {"id", request.value("id")}, {"ok", false}};
        });
        auto client = connectedClient();
        QVERIFY(QCoro::waitFor(client->patchSessionModel("agent:main:s", "  deepseek-v4-pro \n")));
        // A model name that is blank after trimming is refused before sending, which is why two
        // patches are recorded and not three.
        QVERIFY(!QCoro::waitFor(client->patchSessionModel("agent:main:s", " \t")));
        QVERIFY(QCoro::waitFor(client->patchSessionThinkingLevel("agent:main:s", std::nullopt)));
        const auto patches = m_gateway->requests("sessions.patch");
        QCOMPARE(patches.size(), 2);
        QCOMPARE(patches.at(0).value("params").toObject().value("model").toString(), QStringLiteral("deepseek-v4-pro"));
        // Clearing the level needs an explicit null in the request. A missing key would be
        // undefined in Qt's terms, and isNull() is false for that.
        QVERIFY(patches.at(1).value("params").toObject().value("thinkingLevel").isNull());

        // Unanswered requests end at their time-out; a late answer is only logged.
        QCOMPARE(QCoro::waitFor(client->abortChat("agent:main:s")), GatewayChatAbortResult::transportUnavailable());
        QCOMPARE(QCoro::waitFor(client->fetchChatRunStatus("R")), std::nullopt);
        // Started after both time-outs, so the line found is the one caused by the late answer
        // sent next, which reuses the recorded request's id.
        LogCapture logs;
        m_gateway->send(FakeGateway::answer(m_gateway->requests("agent.wait").first(), {{"runId", "R"}, {"status", "ok"}}));
        QTRY_VERIFY(logs.contains(QStringLiteral("Ignoring unmatched or late gateway response id=")));
    }

    void runStatusForAnotherRunGivesNothing()
    {
        m_gateway->responder = answering("agent.wait", [](const QJsonObject &request) {
            // The id of the frame fits the request but the run inside it is not R, so its status
            // must not be taken for R's.
            return FakeGateway::answer(request, {{"runId", "someone-else"}, {"status", "ok"}});
        });
        auto client = connectedClient();
        QCOMPARE(QCoro::waitFor(client->fetchChatRunStatus("R")), std::nullopt);
    }

    void eventsReachTheRunsSubscription()
    {
        auto client = connectedClient();
        // The subscriber is called MSG-1 and expects the run KEY-1, the run id both events below
        // carry.
        const auto stream = client->subscribeToEvents("MSG-1", "KEY-1", "agent:main:s");
        m_gateway->send({{"type", "event"}, {"event", "agent"},
                         {"payload", QJsonObject{{"runId", "KEY-1"}, {"sessionKey", "agent:main:s"}, {"stream", "tool"},
                                                 {"data", QJsonObject{{"toolCallId", "c1"}, {"name", "read"}, {"path", "README.md"}}}}}});
        const QJsonObject message{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", "Done"}}}}};
        // The session is spelled in another case than the subscription's. It must match all the
        // same, and the event keeps the gateway's spelling, as the comparison further down shows.
        const QJsonObject final{{"state", "final"}, {"runId", "KEY-1"}, {"sessionKey", "AGENT:main:s"}, {"message", message}};
        m_gateway->send({{"type", "event"}, {"event", "chat"}, {"payload", final}});
        const auto activity = QCoro::waitFor(stream->next());
        QVERIFY(activity);
        // The tool name read gives the kind, the path gives the detail, and the call id c1 becomes
        // "tool:c1".
        QCOMPARE(activity->activityEvent(), (GatewayActivityEvent{GatewayActivityEvent::Kind::readFiles, QStringLiteral("README.md"), QStringLiteral("tool:c1")}));
        const auto ended = QCoro::waitFor(stream->next());
        QVERIFY(ended);
        QCOMPARE(*ended, GatewayChatEvent::final_("KEY-1", "AGENT:main:s", "Done"));
        // After the final event the stream reports its end instead of waiting for more, and the
        // subscription is gone without an unsubscribe.
        QCOMPARE(QCoro::waitFor(stream->next()), std::nullopt);
        QVERIFY(!client->hasEventSubscription("MSG-1"));
    }

    // A reply of megabytes is read off the event loop and still reaches the
    // turn whole, before the frame that came after it.
    void aLongReplyArrivesWholeAndBeforeWhatFollows()
    {
        auto client = connectedClient();
        const auto stream = client->subscribeToEvents("MSG-1", "KEY-1", "agent:main:s");
        // Twice the limit, so the frame is surely handled as a long one.
        const QString reply(2 * GatewayInbox::longFrameBytes, QLatin1Char('r'));
        const auto chat = [](const QString &state, const QString &text) {
            const QJsonObject message{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}};
            return QJsonObject{{"type", "event"}, {"event", "chat"},
                               {"payload", QJsonObject{{"state", state}, {"runId", "KEY-1"}, {"sessionKey", "agent:main:s"},
                                                       {"message", message}}}};
        };
        m_gateway->send(chat("delta", reply));
        // This short frame follows at once. If it were handled on arrival, it could overtake the
        // long one and end the run, and the delta would then be dropped as late.
        m_gateway->send(chat("final", "Done"));
        const auto delta = QCoro::waitFor(stream->next());
        QVERIFY(delta);
        QCOMPARE(*delta, GatewayChatEvent::delta("KEY-1", "agent:main:s", reply));
        const auto ended = QCoro::waitFor(stream->next());
        QVERIFY(ended);
        QCOMPARE(*ended, GatewayChatEvent::final_("KEY-1", "agent:main:s", "Done"));
    }
};

// Supplies a QCoreApplication, whose event loop the sockets and timers need. The .moc file has to
// be included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_GatewayClient)
#include "tst_GatewayClient.moc"
