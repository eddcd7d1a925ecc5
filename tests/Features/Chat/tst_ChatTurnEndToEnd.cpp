/*
 * Sends one chat message per data row and checks the reply once the turn is over. The row's JSON
 * script travels inside the message text, in a fenced standin block, and sets what comes back. The
 * gateway has to start and the client has to connect before anything is sent.
 */
#include "ChatTestDoubles.h"
#include "StandInGateway.h"
#include "TestHome.h"

#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include <QTest>

#include <QCoro/QCoroTask>

// Whole turns through the real gateway client against the stand-in core.
class tst_ChatTurnEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void turn_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("effort");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("activities");
        QTest::newRow("deltas, tools and final")
            << R"({"steps":[{"say":"Let me check the file.","chunks":3,"delayMs":20},{"tool":"read","args":{"path":"README.md"}},{"say":" All good."}]})"
            << int(ThinkingEffort::auto_) << "All good." << 2;
        QTest::newRow("thinking refused, resent without")
            << R"({"rejectThinking":true,"steps":[{"say":"Plain answer."}]})" << int(ThinkingEffort::high)
            << "Plain answer." << 0;
        // A refused send still ends as a completed reply, with the refusal as its text, so this
        // row passes the same status check as the others.
        QTest::newRow("rejected send") << R"({"reject":"not today","steps":[{"say":"never"}]})"
                                       << int(ThinkingEffort::auto_) << "not today" << 0;
    }
    void turn()
    {
        QFETCH(QString, script);
        QFETCH(int, effort);
        QFETCH(QString, expected);
        QFETCH(int, activities);

        // Locals are destroyed in reverse order, so the chat goes before the client it points to,
        // and the gateway before its home.
        TestHome home;
        StandInGateway standIn(home);
        standIn.setToken(QStringLiteral("gw-secret"));
        QVERIFY2(standIn.start(), standIn.output().constData());
        GatewayClient client(standIn.port(), standIn.token());
        client.setClockScale(0.05);
        FakeDashboard dashboard;
        ChatViewModel chat(dashboard.links());
        chat.setInjectedGateway(&client);
        chat.setActiveComposerEffort(ThinkingEffort(effort));
        client.connect();
        QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), 10000);

        chat.sendChatMessage(QStringLiteral("Tell me.\n```standin\n%1\n```").arg(script), {});
        QTRY_VERIFY_WITH_TIMEOUT(chat.runtimeState()->messages("main").size() == 2, 5000);
        // Take the id while the run may still be live: its disappearance from the task state marks
        // the end of the turn.
        const QUuid replyId = chat.runtimeState()->messages("main").last().id;
        QTRY_VERIFY_WITH_TIMEOUT(!chat.taskState()->run(replyId), 20000);

        // Fetch the message again, because text, status and activities are final only after the
        // run has gone.
        const ChatMessage reply = chat.runtimeState()->messages("main").last();
        QVERIFY2(reply.content.contains(expected), qPrintable(reply.content));
        QCOMPARE(reply.taskStatus, ChatMessage::TaskStatus::completed);
        QCOMPARE(reply.activityEvents.size(), activities);
    }
};

QTEST_GUILESS_MAIN(tst_ChatTurnEndToEnd)
#include "tst_ChatTurnEndToEnd.moc"
