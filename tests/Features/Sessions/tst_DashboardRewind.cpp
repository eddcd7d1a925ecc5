#include "CoreTranscriptFixture.h"
#include "DashboardHarness.h"
#include "Features/Chat/Models/ChatRunState.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The selected agent's open chat with two turns, and the core's transcript of it.
struct RewindHarness
{
    DashboardHarness dashboard;
    QUuid chatId = QUuid::createUuid();
    ChatMessage first = DashboardHarness::user(QStringLiteral("alpha"));
    ChatMessage firstReply = DashboardHarness::reply(QStringLiteral("ok"));
    ChatMessage second = DashboardHarness::user(QStringLiteral("beta"));
    ChatMessage secondReply = DashboardHarness::reply(QStringLiteral("ok"));
    QString sessionsDir;
    QByteArray transcript = CoreTranscriptFixture::header("s1") + CoreTranscriptFixture::userLine("u0", "alpha")
                            + CoreTranscriptFixture::replyLine("a0", "ok") + CoreTranscriptFixture::userLine("u1", "beta")
                            + CoreTranscriptFixture::replyLine("a1", "ok");

    RewindHarness()
    {
        DashboardViewModel &vm = dashboard.build();
        vm.setTimings({200, 120, 10, 0.01, 1, 150});
        vm.setSelectedAgentId(QStringLiteral("main"));
        dashboard.nav().setSelectedSessionIdByAgent({{QStringLiteral("main"), chatId}});
        second.attachments = {QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))};
        dashboard.chat().setMessages(QStringLiteral("main"), live());
        sessionsDir = dashboard.home.filePath(".orvane/agents/main/sessions");
        dashboard.home.writeFile(".orvane/agents/main/sessions/s1.jsonl", transcript);
        const QString key = DashboardViewModel::chatSessionKey(QStringLiteral("main"), std::nullopt, chatId);
        dashboard.home.writeFile(".orvane/agents/main/sessions/sessions.json",
                                 QJsonDocument(QJsonObject{{key, QJsonObject{{"sessionId", "s1"}}}}).toJson());
    }
    QList<ChatMessage> live() const { return {first, firstReply, second, secondReply}; }
    QList<QUuid> liveIds()
    {
        QList<QUuid> ids;
        for (const ChatMessage &message : dashboard.chat().messages(QStringLiteral("main")))
            ids.append(message.id);
        return ids;
    }
    QByteArray currentTranscript() const { return dashboard.home.readFile(".orvane/agents/main/sessions/s1.jsonl"); }
    ChatRunState runningTurn() const
    {
        ChatRunState run;
        run.identity = {QUuid::createUuid(), QStringLiteral("main"), chatId};
        run.startedAt = QDateTime::currentDateTimeUtc();
        return run;
    }
};

} // namespace

class tst_DashboardRewind : public QObject
{
    Q_OBJECT

private slots:
    void sessionKeyIsLowerCase()
    {
        const QUuid id("{0F6A1C9E-2B7D-4D5E-9A10-3C4B5D6E7F80}");
        QCOMPARE(DashboardViewModel::chatSessionKey("Main", std::nullopt, id),
                 QStringLiteral("agent:main:0f6a1c9e-2b7d-4d5e-9a10-3c4b5d6e7f80"));
        QCOMPARE(DashboardViewModel::chatSessionKey("coder", QStringLiteral("P1"), id),
                 QStringLiteral("agent:coder:project:p1:0f6a1c9e-2b7d-4d5e-9a10-3c4b5d6e7f80"));
    }

    void refusedRewindChangesNothing()
    {
        RewindHarness h;
        h.dashboard.vm().rewindToMessage(h.firstReply.id.toString(), QStringLiteral("edit"));
        QCOMPARE(h.dashboard.vm().rewindError(), QStringLiteral("找不到该消息位置，无法回滚"));
        h.dashboard.vm().rewindToMessage(QUuid::createUuid().toString(), QStringLiteral("edit"));
        QCOMPARE(h.dashboard.vm().rewindError(), QStringLiteral("找不到该消息，无法回滚"));
        h.dashboard.nav().setSelectedSessionIdByAgent({});
        h.dashboard.vm().rewindToMessage(h.second, QStringLiteral("edit"));
        QCOMPARE(h.dashboard.vm().rewindError(), QStringLiteral("没有活动会话，无法回滚"));
        QTest::qWait(20);
        QCOMPARE(h.liveIds().size(), 4);
        QCOMPARE(h.currentTranscript(), h.transcript);
    }

    void blankReplacementCutsAndHandsTheTextBack()
    {
        RewindHarness h;
        QSignalSpy resend(&h.dashboard.vm(), &DashboardViewModel::rewindResendRequested);
        h.dashboard.vm().setRewindError(QStringLiteral("earlier failure"));
        h.dashboard.vm().rewindToMessage(h.second.id.toString(), QStringLiteral("  \n"));
        QTRY_COMPARE(h.dashboard.vm().composerPrefill(), QStringLiteral("beta"));
        QCOMPARE(h.dashboard.vm().rewindError(), QString());
        QCOMPARE(h.liveIds(), (QList<QUuid>{h.first.id, h.firstReply.id}));
        QCOMPARE(h.currentTranscript(), h.transcript.left(h.transcript.indexOf("{\"id\":\"u1\"")));
        QCOMPARE(QDir(h.sessionsDir).entryList({"s1.jsonl.rewind.*"}).size(), 1);
        QCOMPARE(resend.count(), 0);
    }

    void editedTextIsResentWithTheAttachments()
    {
        RewindHarness h;
        QSignalSpy resend(&h.dashboard.vm(), &DashboardViewModel::rewindResendRequested);
        h.dashboard.vm().rewindToMessage(h.second.id.toString(), QStringLiteral("  beta, edited "));
        QTRY_COMPARE(resend.count(), 1);
        QCOMPARE(resend.at(0).at(0).toString(), QStringLiteral("beta, edited"));
        QCOMPARE(resend.at(0).at(1).value<QList<QUrl>>(), h.second.attachments);
        QCOMPARE(h.liveIds(), (QList<QUuid>{h.first.id, h.firstReply.id}));
        QCOMPARE(h.dashboard.vm().composerPrefill(), QString());
    }

    void failedCutLeavesTheConversation()
    {
        RewindHarness h;
        QFile::remove(h.sessionsDir + "/sessions.json");
        h.dashboard.vm().rewindToMessage(h.second.id.toString(), QStringLiteral("edit"));
        QTRY_COMPARE(h.dashboard.vm().rewindError(), QStringLiteral("无法读取 sessions.json"));
        QCOMPARE(h.liveIds().size(), 4);
        QCOMPARE(h.currentTranscript(), h.transcript);
    }

    void waitsForTheRunToEnd()
    {
        RewindHarness h;
        h.dashboard.vm().rewindToMessage(h.second.id.toString(), QString());
        // A run still going once the stop was sent: the cut waits for it.
        const ChatRunState run = h.runningTurn();
        h.dashboard.vm().taskState()->registerRun(run);
        QTimer::singleShot(60, [&] { h.dashboard.vm().taskState()->removeRun(run.identity.messageId); });
        QTRY_COMPARE(h.dashboard.vm().composerPrefill(), QStringLiteral("beta"));
        QCOMPARE(h.liveIds().size(), 2);
    }

    void runThatNeverEndsStopsTheRewind()
    {
        RewindHarness h;
        h.dashboard.vm().rewindToMessage(h.second.id.toString(), QString());
        h.dashboard.vm().taskState()->registerRun(h.runningTurn());
        QTRY_COMPARE(h.dashboard.vm().rewindError(), QStringLiteral("会话仍在运行，无法回滚"));
        QCOMPARE(h.liveIds().size(), 4);
        QCOMPARE(h.currentTranscript(), h.transcript);
    }
};

QTEST_MAIN(tst_DashboardRewind)
#include "tst_DashboardRewind.moc"
