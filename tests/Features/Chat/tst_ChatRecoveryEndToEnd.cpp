#include "ChatTestDoubles.h"
#include "StandInGateway.h"
#include "TestHome.h"

#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Transcripts/InterruptedReplyTranscript.h"
#include "Platform/HomeDirectory.h"

#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Qt gives the UUID in lower case; the upper-case form serves as the idempotency key of a turn.
QString upperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// A run whose listener is gone (as after a restart of the app) loses its
// gateway mid-stream; once the gateway is back, reconciliation ends the run
// with what the gateway's transcript holds.
class tst_ChatRecoveryEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runSurvivesItsGateway_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("killGateway");
        QTest::addColumn<QString>("notice");
        // The pause of 60 seconds is longer than any wait in the test, so the run cannot end
        // normally before the gateway is stopped. The expected text is the partial answer followed
        // by the notice.
        QTest::newRow("gateway killed and restarted")
            << R"({"steps":[{"say":"The partial answer.","chunks":2,"delayMs":20},{"sleepMs":60000}]})" << true
            << "\n\n---\n> ⚠️ Connection was interrupted. The response may be incomplete.";
        // Here the gateway lives on and finishes the reply while the link is down, so the whole
        // text, "The first half and the rest.", is expected without a notice.
        QTest::newRow("link dropped, run finishes meanwhile")
            << R"({"steps":[{"say":"The first half","chunks":2,"delayMs":20},{"sleepMs":300},{"drop":true},{"sleepMs":300},{"say":" and the rest."}]})"
            << false << "";
    }
    void runSurvivesItsGateway()
    {
        QFETCH(QString, script);
        QFETCH(bool, killGateway);
        QFETCH(QString, notice);

        // Declared before the gateway that uses it, and so destroyed after it.
        TestHome home;
        StandInGateway standIn(home);
        standIn.setToken(QStringLiteral("gw-secret"));
        QVERIFY2(standIn.start(), standIn.output().constData());

        GatewayClient client(standIn.port(), standIn.token());
        client.setClockScale(0.05);
        FakeDashboard dashboard;
        ChatViewModel chat(dashboard.links());
        chat.setInjectedGateway(&client);
        GatewayConnectionState last = client.connectionState();
        // Hooked up before connect is called, so that the first change is not missed. A state
        // equal to the last one is not passed on, and the view model sees real changes only.
        connect(&client, &GatewayClient::connectionStateChanged, &chat, [&](const GatewayConnectionState &state) {
            if (state == last)
                return;
            last = state;
            chat.handleGatewayConnectionState(state);
        });
        client.connect();
        QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), 10000);

        // One turn, registered and sent the way the turn engine does it.
        const QUuid sessionId = QUuid::createUuid();
        const QUuid replyId = QUuid::createUuid();
        const QString key = upperUuid();
        const QString sessionKey = QStringLiteral("agent:main:") + sessionId.toString(QUuid::WithoutBraces);
        ChatMessage reply;
        reply.id = replyId;
        reply.role = ChatMessage::ChatRole::assistant;
        reply.agentId = QStringLiteral("main");
        reply.taskStatus = ChatMessage::TaskStatus::loading;
        dashboard.openSessions.insert(QStringLiteral("main"), sessionId);
        // The reply must already be in the list, since recovery writes its result into this
        // message and the test reads it back from there.
        chat.runtimeState()->setMessages(QStringLiteral("main"), {reply});
        ChatRunState run;
        run.identity = {replyId, QStringLiteral("main"), sessionId};
        run.startedAt = QDateTime::currentDateTimeUtc();
        // The run id is still empty because the gateway has not answered yet; bindGatewayRun adds
        // it after the send. The epoch is taken from the connected client, so this cannot move
        // above the wait for the connection.
        run.gatewayBinding = {sessionKey, key, run.startedAt, std::nullopt, client.capturedProcessEpoch()};
        run.phase = ChatRunPhase::of(ChatRunPhase::Case::preparing);
        chat.taskState()->registerRun(run);

        const QString subscriber = ChatMessage::uuidText(replyId);
        // Subscribing first means that text sent right after the acknowledgement still finds a
        // listener.
        auto stream = client.subscribeToEvents(subscriber, key, sessionKey);
        const QString message = QStringLiteral("Tell me.\n```standin\n%1\n```").arg(script);
        const auto sent = QCoro::waitFor(client.chatSend(sessionKey, message, key));
        QCOMPARE(sent.kind, GatewayChatSendResult::Kind::acknowledged);
        chat.taskState()->bindGatewayRun(replyId, sent.runId);
        // Reads the run back from the task state, because the local copy has no gateway run id.
        chat.registerInFlightRun(*chat.taskState()->run(replyId), std::nullopt);

        // Follow the stream until the first part has arrived, then stop listening.
        QString draft;
        // The first script's opening text ends in a full stop, the second's in "half". Other
        // events are passed over, and a stream that ends early fails the test instead of looping
        // on.
        while (!draft.endsWith(QLatin1Char('.')) && !draft.endsWith(QStringLiteral("half"))) {
            const auto event = QCoro::waitFor(stream->next());
            QVERIFY(event);
            if (event->kind() == GatewayChatEvent::Kind::delta) {
                // A delta carries the text so far and not just the new piece, so it replaces the
                // draft.
                draft = event->text();
                chat.updateActiveStreamState(replyId, draft, {});
                chat.taskState()->applyRunEvent(replyId, ChatRunEvent::of(ChatRunEvent::Case::receivedDelta));
            }
        }
        // With the stream and the subscription both gone, no event can end the run; that is left
        // to reconciliation.
        stream.reset();
        client.unsubscribe(subscriber);

        if (killGateway) {
            standIn.stop();
            QTRY_VERIFY_WITH_TIMEOUT(!client.isConnected(), 5000);
            // Waits until the run itself has noticed the loss. Restarting sooner could bring the
            // gateway back before the state under test was reached.
            QTRY_COMPARE_WITH_TIMEOUT(chat.taskState()->run(replyId)->phase.kind, ChatRunPhase::Case::reconnecting, 5000);
            QVERIFY2(standIn.start(), standIn.output().constData());
        }
        // The run is removed from the task state once it has ended, so a null result is the sign
        // of completion.
        QTRY_VERIFY_WITH_TIMEOUT(!chat.taskState()->run(replyId), 20000);

        const auto history = QCoro::waitFor(client.fetchChatRecoverySnapshot(sessionKey));
        QVERIFY(history);
        QVERIFY(!history->assistantMessages.isEmpty());
        // The expected text comes from the gateway itself, so the message is compared with what
        // was really recorded.
        const QString transcript = history->assistantMessages.last().text;
        const ChatMessage finished = chat.runtimeState()->messages(QStringLiteral("main")).first();
        QCOMPARE(finished.content, transcript + notice);
        QCOMPARE(finished.taskStatus, ChatMessage::TaskStatus::completed);
        // A record left behind would make the next launch try to recover a finished run.
        QVERIFY(chat.inFlightRuns()->read().isEmpty());
    }

    // The app is killed mid-reply while its gateway restarts: the next start
    // finds a run the new gateway never knew, and keeps the partial reply
    // the old gateway wrote into the transcript as it shut down.
    void replyOutlivesTheAppAndTheGateway()
    {
        TestHome home;
        StandInGateway standIn(home);
        QVERIFY2(standIn.start(), standIn.output().constData());
        const QUuid sessionId = QUuid::createUuid();
        const QString sessionKey = QStringLiteral("agent:main:") + sessionId.toString(QUuid::WithoutBraces);
        const QString key = upperUuid();
        ChatMessage reply;
        reply.id = QUuid::createUuid();
        reply.role = ChatMessage::ChatRole::assistant;
        reply.agentId = QStringLiteral("main");
        reply.taskStatus = ChatMessage::TaskStatus::loading;
        reply.idempotencyKey = key;
        FakeDashboard dashboard;
        dashboard.openSessions.insert(QStringLiteral("main"), sessionId);
        // Stands for the saved session: it lives outside the block below and is what the second
        // launch loads.
        dashboard.sessions[sessionId] = {reply};
        {
            // Client and view model live in this block only, and their end stands for the end of
            // the app. What carries over is the home directory and the dashboard.
            GatewayClient client(standIn.port(), standIn.token());
            client.connect();
            QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), 10000);
            ChatViewModel chat(dashboard.links());
            auto stream = client.subscribeToEvents(QStringLiteral("first-launch"), key, sessionKey);
            const QString message = QStringLiteral("Tell me.\n```standin\n%1\n```")
                                        .arg(R"({"steps":[{"say":"The partial answer.","delayMs":20},{"sleepMs":60000}]})");
            const auto sent = QCoro::waitFor(client.chatSend(sessionKey, message, key));
            QCOMPARE(sent.kind, GatewayChatSendResult::Kind::acknowledged);
            ChatRunState run;
            run.identity = {reply.id, QStringLiteral("main"), sessionId};
            run.startedAt = QDateTime::currentDateTimeUtc();
            // The send has been acknowledged by now, so the run id goes straight into the stored
            // record.
            run.gatewayBinding = {sessionKey, key, run.startedAt, sent.runId, client.capturedProcessEpoch()};
            chat.registerInFlightRun(run, std::nullopt);
            std::optional<GatewayChatEvent> event;
            // Stopping before any text has arrived would leave no partial reply to recover, so
            // this waits for the first delta.
            do {
                event = QCoro::waitFor(stream->next());
                QVERIFY(event);
            } while (event->kind() != GatewayChatEvent::Kind::delta);
            standIn.stop();
        } // the app is gone

        QVERIFY2(standIn.start(), standIn.output().constData());
        // Port and token are read again after the restart, for a client that shares nothing with
        // the first.
        GatewayClient client(standIn.port(), standIn.token());
        client.connect();
        QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), 10000);
        ChatViewModel chat(dashboard.links());
        chat.setInjectedGateway(&client);
        // Must be set before recovery starts. It looks up the partial reply under the home
        // directory by session and turn key.
        chat.setTranscriptReplyReader([](const QString &session, const QString &turnKey) {
            return InterruptedReplyTranscript::partialReply(HomeDirectory::orvaneDirectory(), session, turnKey);
        });
        chat.runtimeState()->setMessages(QStringLiteral("main"), dashboard.sessions[sessionId]);
        chat.recoverInFlightRunsOnLaunch();
        // A missing run alone proves little, as it is also missing before recovery has picked it
        // up. The emptied record shows that recovery has dealt with it.
        QTRY_VERIFY_WITH_TIMEOUT(!chat.taskState()->run(reply.id) && chat.inFlightRuns()->read().isEmpty(), 20000);
        const ChatMessage finished = chat.runtimeState()->messages(QStringLiteral("main")).first();
        QCOMPARE(finished.content, QStringLiteral("The partial answer.\n\n---\n> ⚠️ Connection was interrupted. "
                                                  "The response may be incomplete."));
    }
};

QTEST_GUILESS_MAIN(tst_ChatRecoveryEndToEnd)
#include "tst_ChatRecoveryEndToEnd.moc"
