/*
 * Drives a GatewayClient and the token check over a local port against a scripted server that
 * floods, flaps, stays silent, sends oversized data or poses as a foreign listener. Most tests
 * script the server's responder or challenge before connecting, then compare what the client
 * reports with what the server counted: connect requests, links, pings and close codes. The
 * client's clock scale shortens or stretches its waits to suit each test. Where a test has to show
 * that frames had no effect, it sends a marker turn after them and waits for that, because a bare
 * check could run before the client has read anything.
 */
#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "Core/Gateway/GatewayTokenCheck.h"
#include "GatewayTestSupport.h"
#include "ScriptedGateway.h"
#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <unistd.h>

// Test data columns travel through QMetaType, and the verdict column holds this type.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

using State = GatewayConnectionState;

// Chat used by the turns under test. waitUntilHandled() uses another one, so its final does not
// fall into this chat.
const QString session = QStringLiteral("agent:main:s");

QJsonObject chatEvent(const QJsonObject &payload)
{
    return ScriptedGateway::event(QStringLiteral("chat"), payload);
}

// The entries of `extra` go in last, so they add to the standard fields or replace them. Without
// an idempotencyKey in `extra`, the delta names its turn by run and session alone, which the late
// "old-run" delta below depends on.
QJsonObject delta(const QString &runId, const QString &text, const QJsonObject &extra = {})
{
    QJsonObject payload{{"state", "delta"}, {"runId", runId}, {"sessionKey", session}, {"message", text}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        payload.insert(it.key(), it.value());
    return chatEvent(payload);
}

// Unlike delta(), this always carries an idempotencyKey, so a final can be matched to a
// subscription that was never bound to a run id.
QJsonObject finalEvent(const QString &runId, const QString &text, const QString &idempotencyKey)
{
    return chatEvent({{"state", "final"}, {"runId", runId}, {"sessionKey", session}, {"idempotencyKey", idempotencyKey},
                      {"message", text}});
}

// Drains the stream: a second call would return only what came in between. Call it once the turn
// is finished to get the whole sequence.
QStringList texts(GatewayChatEventStream &stream)
{
    QStringList seen;
    while (const auto event = stream.takeNext())
        seen.append(event->text());
    return seen;
}

// Answers whatever request comes in with a hello that grants `token`. The lambda copies the token
// because the server keeps the responder long after this function returns.
ScriptedGateway::Responder helloWithToken(const QString &token)
{
    return [token](const QJsonObject &request) -> std::optional<QJsonObject> {
        return ScriptedGateway::hello(request, {{"snapshot", QJsonObject{{"uptimeMs", 1000}}},
                                                {"auth", QJsonObject{{"deviceToken", token}, {"scopes", QJsonArray{"operator.admin"}}}}});
    };
}

} // namespace

class tst_GatewayHostileGateway : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<ScriptedGateway> m_gateway;

    // Builds a client that is not yet connected, so a recorder can be attached before the first
    // state change. The scale multiplies the client's waits: 0.01 turns 30 s into 0.3 s, while 10
    // makes them ten times longer.
    std::unique_ptr<GatewayClient> client(double clockScale)
    {
        auto client = std::make_unique<GatewayClient>(m_gateway->port(), QString());
        client->setClockScale(clockScale);
        return client;
    }

    // Spins the event loop for up to 5 s. QVERIFY cannot be used here, since it returns without a
    // value, so a timeout only warns and hands back the unconnected client for the caller's own
    // checks to catch.
    std::unique_ptr<GatewayClient> connectedClient(double clockScale = 0.05)
    {
        auto connected = client(clockScale);
        connected->connect();
        if (!QTest::qWaitFor([&] { return connected->isConnected(); }, 5000))
            qWarning("client never connected");
        return connected;
    }

    // Returns once the client handled every frame sent before: a turn of
    // another chat hears its own final, which comes after them.
    void waitUntilHandled(GatewayClient &client)
    {
        const QString other = QStringLiteral("agent:main:marker");
        // Subscribing has to come before the send, or the marker's final could arrive with nobody
        // listening. The marker is never bound to a run; the key "MARKER" in the event is what
        // matches it.
        const auto marker = client.subscribeToEvents("marker", "MARKER", other);
        m_gateway->send(chatEvent({{"state", "final"}, {"runId", "marker-run"}, {"sessionKey", other},
                                   {"idempotencyKey", "MARKER"}, {"message", "handled"}}));
        if (!QTest::qWaitFor([&marker] { return marker->isFinished(); }))
            qWarning("the client never handled the marker");
        client.unsubscribe("marker");
    }

    // Where the client stores the device token it gets with a hello. It lies inside the test's own
    // home.
    QString tokenFilePath() const { return m_home->filePath(QStringLiteral(".orvane/identity/device-auth.json")); }

private Q_SLOTS:
    // Runs before each test function and each data row, so neither stored tokens nor recorded
    // requests carry over.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_gateway = std::make_unique<ScriptedGateway>();
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(), so the home outlasts the server. Clients are
        // locals of the tests and are already gone by now.
        m_gateway.reset();
        m_home.reset();
    }

    // The check that tells our gateway from a foreign one on the port.
    void theTokenCheckTellsWhoseGatewayItIs_data()
    {
        QTest::addColumn<QJsonValue>("error"); // null: a hello
        // True means the token was accepted, false that it was refused. An empty value means
        // undecided, which aSilentGatewayLeavesTheTokenCheckUndecided() covers.
        QTest::addColumn<std::optional<bool>>("verdict");
        QTest::newRow("a hello") << QJsonValue() << std::optional(true);
        // This row and the next share the outer code UNAUTHORIZED and differ only in the detail
        // code, so the verdict has to come from the detail.
        QTest::newRow("the token refused")
            << QJsonValue(QJsonObject{{"code", "UNAUTHORIZED"}, {"details", QJsonObject{{"code", "GATEWAY_TOKEN_INVALID"}}}})
            << std::optional(false);
        // The check sends no device, so a gateway that complains only about the missing device has
        // already accepted the token.
        QTest::newRow("the token took, the device not")
            << QJsonValue(QJsonObject{{"code", "UNAUTHORIZED"}, {"details", QJsonObject{{"code", "DEVICE_REQUIRED"}}}})
            << std::optional(true);
    }

    void theTokenCheckTellsWhoseGatewayItIs()
    {
        QFETCH(QJsonValue, error);
        QFETCH(std::optional<bool>, verdict);
        m_gateway->responder = [error](const QJsonObject &request) -> std::optional<QJsonObject> {
            return error.isNull() ? ScriptedGateway::hello(request) : ScriptedGateway::failure(request, error);
        };
        // waitFor() runs an event loop until the coroutine ends, which lets the scripted server
        // answer in the meantime.
        QCOMPARE(QCoro::waitFor(GatewayTokenCheck::acceptsToken(m_gateway->port(), QStringLiteral("ours"))), verdict);
        const QList<QJsonObject> connects = m_gateway->requests("connect");
        QCOMPARE(connects.size(), 1);
        const QJsonObject params = connects.first().value("params").toObject();
        QCOMPARE(params.value("auth").toObject().value("token").toString(), QStringLiteral("ours"));
        // Leaving the device out is what makes DEVICE_REQUIRED readable as "token accepted" in the
        // row above.
        QVERIFY(!params.contains("device"));
    }

    // Only a listener of this user whose process runs this home's core is
    // given the token or the device's signed connect: the token check and
    // the client ask who holds the port first, and a stranger gets no frame.
    void onlyOurOwnListenerIsGivenTheTokenOrTheDevice_data()
    {
        QTest::addColumn<bool>("otherUser");
        QTest::addColumn<QStringList>("environment"); // THISHOME: this test's home; none: unreadable
        QTest::addColumn<bool>("nobodyFound");
        QTest::addColumn<bool>("ours");
        // The _data function runs before init(), when no test home exists yet. Rows therefore hold
        // a placeholder that the test replaces with the real path.
        const QStringList ourHome{"HOME=THISHOME"};
        QTest::newRow("ours") << false << ourHome << false << true;
        QTest::newRow("another user's") << true << QStringList() << false << false;
        // Even a matching HOME does not help a process of another user.
        QTest::newRow("another user's, whatever it says") << true << ourHome << false << false;
        QTest::newRow("our user, another HOME") << false << QStringList{"HOME=/srv/other"} << false << false;
        // HOME matches here, but the config path points to another home, and that alone makes the
        // listener foreign.
        QTest::newRow("our user, another home's config")
            << false << QStringList{"HOME=THISHOME", "ORVANE_CONFIG_PATH=/srv/other/.orvane/orvane.json"} << false << false;
        QTest::newRow("environment unreadable") << false << QStringList() << false << false;
        QTest::newRow("nobody found on the port") << false << QStringList() << true << false;
    }

    void onlyOurOwnListenerIsGivenTheTokenOrTheDevice()
    {
        QFETCH(bool, otherUser);
        QFETCH(QStringList, environment);
        QFETCH(bool, nobodyFound);
        QFETCH(bool, ours);
        // Adding one to the effective user id gives an id that is certain to differ from ours. The
        // environment starts out as nullopt, which stands for unreadable.
        std::optional<PortHolder> holder = PortHolder{otherUser ? ::geteuid() + 1 : ::geteuid(), QStringLiteral("someone"),
                                                      qint64(999999), std::nullopt};
        // Builds a block of NUL-terminated entries, the layout Linux uses for a process
        // environment: two entries become "HOME=<home>", NUL, "ORVANE_CONFIG_PATH=...", NUL. An
        // empty list skips this and leaves the environment unreadable.
        if (!environment.isEmpty())
            holder->environment = environment.replaceInStrings("THISHOME", m_home->path()).join(QChar(0)).toLocal8Bit() + '\0';
        if (nobodyFound)
            holder.reset();
        // Ignores the port and gives the same holder to the token check and to the client, so both
        // judge the same listener.
        const GatewayListenerCheck::Reader reader = [holder](int) { return holder; };
        const QString token = QStringLiteral("the-app-token");
        // Set up before either side dials, so it counts the requests of both.
        QSignalSpy frames(m_gateway.get(), &ScriptedGateway::requestReceived);

        // Runs to its end before the client exists. In the "ours" row the first connect request is
        // therefore the check's and the last one the client's.
        const std::optional<bool> accepted =
            QCoro::waitFor(GatewayTokenCheck::acceptsToken(m_gateway->port(), token, std::chrono::seconds(3), reader));
        GatewayClient client(m_gateway->port(), token);
        client.setListenerReader(reader);
        client.setClockScale(0.05);
        client.connect();

        if (ours) {
            QCOMPARE(accepted, std::optional(true));
            QTRY_VERIFY(client.isConnected());
            const QList<QJsonObject> connects = m_gateway->requests("connect");
            // One connect from the check and one from the client. Only the client's is expected to
            // carry the device.
            QCOMPARE(connects.size(), 2);
            QCOMPARE(connects.last().value("params").toObject().value("auth").toObject().value("token").toString(), token);
            QVERIFY(connects.last().value("params").toObject().contains("device"));
            return;
        }
        // A foreign or unidentified listener is a definite false, not the undecided empty value
        // that a silent gateway gives.
        QCOMPARE(accepted, std::optional(false));
        QTRY_VERIFY(client.lastConnectError());
        QCOMPARE(client.lastConnectError()->detailCode, std::optional<QString>("FOREIGN_GATEWAY"));
        QVERIFY(!client.isConnected());
        client.disconnect();
        // Both sides did open a link, the client perhaps more than once as it retries. Without
        // this, the zero frames below could just mean that nobody dialled.
        QVERIFY(m_gateway->connectionCount() >= 2);
        QCOMPARE(frames.count(), 0);
        QVERIFY(!QFileInfo::exists(tokenFilePath()));
    }

    void aSilentGatewayLeavesTheTokenCheckUndecided()
    {
        // A responder that returns nullopt leaves the request unanswered, so only the 200 ms limit
        // can end the check.
        m_gateway->responder = [](const QJsonObject &) -> std::optional<QJsonObject> { return std::nullopt; };
        QCOMPARE(QCoro::waitFor(GatewayTokenCheck::acceptsToken(m_gateway->port(), QStringLiteral("ours"),
                                                                std::chrono::milliseconds(200))),
                 std::optional<bool>());
    }

    void challengeAfterHelloIsIgnored()
    {
        m_gateway->responder = helloWithToken(QStringLiteral("dt-1"));
        auto connected = connectedClient();
        // Starts after the handshake, so the challenge that led to the hello is not among the
        // captured lines.
        LogCapture logs;
        for (int i = 0; i < 50; ++i)
            m_gateway->send(ScriptedGateway::event(QStringLiteral("connect.challenge"), {{"nonce", QStringLiteral("n%1").arg(i)}}));
        // The checks below expect nothing to have changed, so they mean something only after all
        // 50 challenges were read.
        waitUntilHandled(*connected);
        QCOMPARE(m_gateway->requests("connect").size(), 1);
        QCOMPARE(m_gateway->connectionCount(), 1);
        QVERIFY(connected->isConnected());
        QVERIFY(logs.contains(QStringLiteral("Ignoring connect.challenge after the hello of this link")));
    }

    void anUnchangedDeviceTokenIsNotWrittenAgain()
    {
        m_gateway->responder = helloWithToken(QStringLiteral("dt-1"));
        auto connected = connectedClient(0.01);
        QFile tokens(tokenFilePath());
        QVERIFY(tokens.exists());
        // A time far in the past makes any rewrite visible, and whole seconds survive file systems
        // with coarse timestamps.
        const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(1000000000);
        // setFileTime() needs an open file. ReadWrite opens it without truncating, so the stored
        // token stays intact.
        QVERIFY(tokens.open(QIODevice::ReadWrite) && tokens.setFileTime(longAgo, QFileDevice::FileModificationTime));
        tokens.close();

        m_gateway->dropLink();
        // Wait for the second connect request first: isConnected() may still be true from the old
        // link right after the drop.
        QTRY_COMPARE(m_gateway->requests("connect").size(), 2);
        QTRY_VERIFY(connected->isConnected());
        QCOMPARE(QFileInfo(tokenFilePath()).lastModified(), longAgo);

        // The counterpart: a new token must reach the file, which shows that the unchanged time
        // above was no accident of a client that never writes.
        m_gateway->responder = helloWithToken(QStringLiteral("dt-2"));
        m_gateway->dropLink();
        QTRY_COMPARE(m_gateway->requests("connect").size(), 3);
        QTRY_VERIFY(QFileInfo(tokenFilePath()).lastModified() != longAgo);
        QVERIFY(m_home->readFile(QStringLiteral(".orvane/identity/device-auth.json")).contains("dt-2"));
    }

    void aLinkDroppedAfterEveryHelloStillGivesUp()
    {
        m_gateway->dropsAfterHello = true;
        auto flapping = client(0.005);
        // Attached before connect(), so the first reconnecting state cannot be missed.
        StateRecorder recorder(*flapping);
        flapping->connect();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.contains(State::recoveryExhausted(5)), 10000);
        QList<State> attempts;
        // Keeps only the retry states, since the recorder also picks up the others the client
        // passes through on each attempt.
        for (const State &state : std::as_const(recorder.states)) {
            if (state.kind == State::Kind::reconnecting || state.kind == State::Kind::recoveryExhausted)
                attempts.append(state);
        }
        // The count climbs from 1 to 5 although each link got its hello, so a hello alone does not
        // reset it. If it did, the client would report attempt 1 forever and never give up.
        QCOMPARE(attempts, (QList<State>{State::reconnecting(1, 5), State::reconnecting(2, 5), State::reconnecting(3, 5),
                                         State::reconnecting(4, 5), State::reconnecting(5, 5), State::recoveryExhausted(5)}));
        // The first connection plus five retries.
        QCOMPARE(m_gateway->connectionCount(), 6);
    }

    void aLinkThatStayedUpStartsTheBackOffAfresh()
    {
        auto connected = connectedClient(0.01);
        StateRecorder recorder(*connected);
        m_gateway->dropLink();
        QTRY_VERIFY(recorder.contains(State::reconnecting(1, 5)));
        QTRY_VERIFY(connected->isConnected());
        // Up for longer than the stable period (30 s scaled to 0.3 s), which
        // starts the count over.
        QTRY_COMPARE(connected->reconnectAttempt(), 0);
        // Drops the states of the first outage, so the first one recorded from here on belongs to
        // the second. Had the count not started over, it would be attempt 2 of 5.
        recorder.states.clear();
        m_gateway->dropLink();
        QTRY_VERIFY(!recorder.states.isEmpty());
        QCOMPARE(recorder.states.first(), State::reconnecting(1, 5));
    }

    void oversizedMessageClosesWith1009AndReconnects()
    {
        auto connected = connectedClient(0.01);
        // Announces a message one byte over the limit. Close code 1009 is WebSocket's "message too
        // big".
        m_gateway->sendFrameHeader(quint64(GatewayClient::maxIncomingMessageBytes) + 1);
        QTRY_VERIFY(m_gateway->closeCodes().contains(1009));
        // The oversized message costs the client this link only; it dials again and gets a hello.
        QTRY_COMPARE(m_gateway->connectionCount(), 2);
        QTRY_VERIFY(connected->isConnected());
    }

    void aLongRejectionIsClipped()
    {
        // Exactly at the limit, so the handshake still takes it as an ordinary rejection. One
        // character more is refused outright in anOversizedHandshakeIsRefused().
        const QString longText(GatewayClient::maxRejectionTextLength, QLatin1Char('m'));
        m_gateway->responder = [longText](const QJsonObject &request) -> std::optional<QJsonObject> {
            return ScriptedGateway::failure(request, QJsonObject{{"code", longText}, {"message", longText},
                                                                 {"details", QJsonObject{{"code", longText}}}});
        };
        LogCapture logs;
        auto rejected = client(10);
        rejected->connect();
        QTRY_VERIFY(rejected->lastConnectError().has_value());
        const GatewayConnectError error = *rejected->lastConnectError();
        for (const QString &text : {error.code, error.message, error.detailCode.value_or(QString())}) {
            // 303 is 300 characters plus the three dots. The input is all "m", so the trailing
            // dots prove that the text was cut. A missing detail code turns into an empty string
            // and fails the next check.
            QVERIFY(text.size() <= 303);
            QVERIFY(text.startsWith(QLatin1String("mmm")) && text.endsWith(QLatin1String("...")));
        }
        QVERIFY(logs.contains(QStringLiteral("Gateway connect failed")));
        for (const QString &line : logs.lines())
            QVERIFY2(line.size() < 2000, qPrintable(line.left(200)));
    }

    // A handshake is bounded: what is larger than the protocol needs, or
    // more challenges than a link needs, ends the link with the connect
    // error set, however large or many.
    void anOversizedHandshakeIsRefused_data()
    {
        QTest::addColumn<QString>("nonce");
        // Empty in the nonce rows, where the challenge itself has to end the handshake.
        QTest::addColumn<QString>("rejectionText");
        QTest::addColumn<QString>("detail");
        const QString tenMegabytes(10 * 1024 * 1024, QLatin1Char('x'));
        QTest::newRow("a 10 MB nonce") << tenMegabytes << QString() << "CHALLENGE_TOO_LARGE";
        // The 10 MB rows try sheer size; the rows one past the limit pin the exact edge.
        QTest::newRow("a nonce one past the limit")
            << QString(GatewayClient::maxChallengeNonceLength + 1, QLatin1Char('n')) << QString() << "CHALLENGE_TOO_LARGE";
        QTest::newRow("a 10 MB rejection") << QStringLiteral("n0nce") << tenMegabytes << "REJECTION_TOO_LARGE";
        QTest::newRow("a rejection one past the limit")
            << QStringLiteral("n0nce") << QString(GatewayClient::maxRejectionTextLength + 1, QLatin1Char('m'))
            << "REJECTION_TOO_LARGE";
    }

    void anOversizedHandshakeIsRefused()
    {
        QFETCH(QString, nonce);
        QFETCH(QString, rejectionText);
        QFETCH(QString, detail);
        // Replaces the server's usual challenge, so it must be set before the client connects.
        m_gateway->challenge = ScriptedGateway::event(QStringLiteral("connect.challenge"), {{"nonce", nonce}});
        m_gateway->responder = [rejectionText](const QJsonObject &request) -> std::optional<QJsonObject> {
            if (rejectionText.isEmpty())
                return ScriptedGateway::hello(request);
            return ScriptedGateway::failure(request, QJsonObject{{"code", "UNAUTHORIZED"}, {"message", rejectionText}});
        };
        LogCapture logs;
        auto refused = client(10);
        refused->connect();
        // The longer timeout leaves room for the rows that move 10 MB through JSON and the socket.
        QTRY_VERIFY_WITH_TIMEOUT(refused->lastConnectError().has_value(), 20000);
        QCOMPARE(refused->lastConnectError()->code, QStringLiteral("HANDSHAKE_REFUSED"));
        QCOMPARE(refused->lastConnectError()->detailCode, std::optional(detail));
        QVERIFY(!refused->lastConnectError()->message.isEmpty());
        QVERIFY(!refused->isConnected());
        // An oversized nonce is refused before any connect request goes out. A rejection can only
        // follow a request, so those rows count one, and one also shows that no retry has been
        // sent yet.
        QCOMPARE(m_gateway->requests("connect").size(), rejectionText.isEmpty() ? 0 : 1);
        for (const QString &line : logs.lines())
            QVERIFY2(line.size() < 2000, qPrintable(line.left(200)));
    }

    void aFloodOfChallengesIsAnsweredAFewTimesOnly()
    {
        // With no challenge from the server itself, the loop below is the only source of them.
        m_gateway->challenge.reset();
        // No answer to any connect keeps the handshake open, so the challenges are not ignored as
        // coming after a hello.
        m_gateway->responder = [](const QJsonObject &) -> std::optional<QJsonObject> { return std::nullopt; };
        auto flooded = client(10);
        flooded->connect();
        QTRY_COMPARE(m_gateway->connectionCount(), 1);
        for (int i = 0; i < 10000; ++i)
            m_gateway->send(ScriptedGateway::event(QStringLiteral("connect.challenge"), {{"nonce", QStringLiteral("n%1").arg(i)}}));
        QTRY_VERIFY(flooded->lastConnectError().has_value());
        QCOMPARE(flooded->lastConnectError()->detailCode, std::optional(QStringLiteral("TOO_MANY_CHALLENGES")));
        // Every answer went out before the client closed the link.
        QTRY_VERIFY(!m_gateway->closeCodes().isEmpty());
        // Some of the 10000 challenges may be answered, but no more than the limit for one link.
        QVERIFY(m_gateway->requests("connect").size() <= GatewayClient::maxChallengesPerLink);
        QVERIFY(!flooded->isConnected());
    }

    void hugeServerTextsAreClippedInLogs_data()
    {
        const QString huge(1024 * 1024, QLatin1Char('z'));
        QTest::addColumn<QJsonObject>("frame");
        QTest::addColumn<QString>("logged");
        // The id matches no request the client made, so the response is logged as unmatched, along
        // with its 1 MB id.
        QTest::newRow("response id") << QJsonObject{{"type", "res"}, {"id", huge}, {"ok", true}} << "unmatched or late";
        QTest::newRow("chat error") << chatEvent({{"state", "error"}, {"runId", huge}, {"sessionKey", session}, {"errorMessage", huge}})
                                    << "chat error event";
        QTest::newRow("final run and session") << chatEvent({{"state", "final"}, {"runId", huge}, {"sessionKey", huge}, {"message", "x"}})
                                               << "state=final";
    }

    void hugeServerTextsAreClippedInLogs()
    {
        QFETCH(QJsonObject, frame);
        QFETCH(QString, logged);
        auto connected = connectedClient();
        LogCapture logs;
        m_gateway->send(frame);
        // Waiting for the expected line matters: the loop below would pass on an empty log.
        QTRY_VERIFY(logs.contains(logged));
        for (const QString &line : logs.lines())
            QVERIFY2(line.size() < 2000, qPrintable(line.left(200)));
    }

    void aChatErrorPublishedToTheTurnIsClipped()
    {
        auto connected = connectedClient();
        const auto stream = connected->subscribeToEvents("T", "KEY", session);
        // The event has no idempotencyKey. Its run id repeats the subscription's key "KEY", which
        // ties it to this turn although no run was bound.
        m_gateway->send(chatEvent({{"state", "error"}, {"runId", "KEY"}, {"sessionKey", session},
                                   {"errorMessage", QString(1024 * 1024, QLatin1Char('e'))}}));
        const auto failed = QCoro::waitFor(stream->next());
        QVERIFY(failed && failed->kind() == GatewayChatEvent::Kind::error);
        // The same bound as for connect errors: 300 characters and three dots.
        QVERIFY(failed->message().size() <= 303);
    }

    void anUnboundTurnHearsNeitherAnotherTurnsRunNorAnEndedOne()
    {
        auto connected = connectedClient();
        m_gateway->send(delta("old-run", "old words"));
        m_gateway->send(finalEvent("old-run", "old reply", "OLD-KEY"));
        // The old run must be over before the turn subscribes. Otherwise its frames could arrive
        // while the turn is already listening, and the test would no longer be about an ended run.
        waitUntilHandled(*connected);
        const auto turn = connected->subscribeToEvents("T", "KEY", session);
        // Carries no key, only the session and a run id, so the client can reject it only by
        // knowing that this run has ended. The next delta is rejected for its foreign key instead.
        m_gateway->send(delta("old-run", "old words, late"));
        m_gateway->send(delta("other-run", "someone else's", {{"idempotencyKey", "OTHER-KEY"}}));
        // The first event with the turn's own key, and so the first one it may hear.
        m_gateway->send(delta("new-run", "mine", {{"idempotencyKey", "KEY"}}));
        m_gateway->send(finalEvent("new-run", "mine, done", "KEY"));
        QTRY_VERIFY(turn->isFinished());
        QCOMPARE(texts(*turn), (QStringList{"mine", "mine, done"}));
    }

    void aDeltaOlderThanOneAppliedIsDropped()
    {
        auto connected = connectedClient();
        const auto turn = connected->subscribeToEvents("T", "KEY", session);
        // Bound to the run, the turn takes these deltas by run id, as they carry no key.
        connected->bindEventSubscription("T", "run", session);
        m_gateway->send(delta("run", "ab", {{"seq", 2}}));
        // Each delta holds the whole text so far, not an addition. Applying seq 1 after seq 2
        // would shrink "ab" back to "a".
        m_gateway->send(delta("run", "a", {{"seq", 1}}));
        m_gateway->send(delta("run", "abc", {{"seq", 3}}));
        // Has no seq and is still delivered, so the order check must not drop events that lack a
        // number.
        m_gateway->send(finalEvent("run", "abc.", "KEY"));
        QTRY_VERIFY(turn->isFinished());
        QCOMPARE(texts(*turn), (QStringList{"ab", "abc", "abc."}));
    }

    void pongsNobodyAskedForDoNotKeepADeadLinkUp()
    {
        // Set before connecting, so not even the first ping gets an answer.
        m_gateway->answersPings = false;
        auto connected = connectedClient(0.01);
        QTimer chatter;
        // An unasked pong every 20 ms. If any incoming pong counted as a sign of life, the link
        // would never be given up.
        QObject::connect(&chatter, &QTimer::timeout, m_gateway.get(), [this] { m_gateway->sendPong("1"); });
        chatter.start(20);
        QTRY_VERIFY(m_gateway->pingCount() >= 1);
        // A second connection means the client dropped the first one as dead in spite of the
        // steady pongs.
        QTRY_COMPARE_WITH_TIMEOUT(m_gateway->connectionCount(), 2, 5000);
    }

    void answeredPingsKeepTheLinkUp()
    {
        auto connected = connectedClient(0.01);
        // At the same clock scale as the dead link above, a third ping on the first connection
        // shows that the answered ones kept it alive.
        QTRY_VERIFY(m_gateway->pingCount() >= 3);
        QCOMPARE(m_gateway->connectionCount(), 1);
        QVERIFY(connected->isConnected());
    }
};

// Provides a main() with a QCoreApplication: the tests need an event loop but no display. The moc
// include is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_GatewayHostileGateway)
#include "tst_GatewayHostileGateway.moc"
