/*
 * Drives the dashboard's rewind through real view models and a temporary home, checking the chat's
 * message list and the transcript on disk together. RewindHarness puts the same two turns in both
 * places and an index entry that links them. A test then calls rewindToMessage and reads refusals
 * at once, but polls with QTRY macros for whatever the rewind does later. A blank replacement
 * hands the old text back to the composer, any other text becomes a new turn, and a refused or
 * failed rewind must leave both copies as they were.
 */
#include "CoreTranscriptFixture.h"
#include "DashboardHarness.h"
#include "Features/Chat/Models/ChatRunState.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include <QTest>
#include <QTimer>

namespace {

// The selected agent's open chat with two turns, and the core's transcript of it.
struct RewindHarness
{
    DashboardHarness dashboard;
    QString agent;
    QUuid chatId = QUuid::createUuid();
    // The live messages carry random UUIDs while the transcript lines below use ids such as "u1",
    // so the two sides share texts and order but no ids.
    ChatMessage first = DashboardHarness::user(QStringLiteral("alpha"));
    ChatMessage firstReply = DashboardHarness::reply(QStringLiteral("ok"));
    ChatMessage second = DashboardHarness::user(QStringLiteral("beta"));
    ChatMessage secondReply = DashboardHarness::reply(QStringLiteral("ok"));
    QString sessions; // relative to the home
    QString sessionsDir;
    QByteArray transcript = CoreTranscriptFixture::header("s1") + CoreTranscriptFixture::userLine("u0", "alpha")
                            + CoreTranscriptFixture::replyLine("a0", "ok") + CoreTranscriptFixture::userLine("u1", "beta")
                            + CoreTranscriptFixture::replyLine("a1", "ok");

    // The order matters: the dashboard is built before its parts are used, and agent and chat are
    // selected before a test asks for a rewind.
    explicit RewindHarness(const QString &agentId = QStringLiteral("main"))
        : agent(agentId)
    {
        DashboardViewModel &vm = dashboard.build();
        vm.setTimings({200, 120, 10, 0.01, 1, 150});
        dashboard.window.sessions->setSelectedAgentId(agent);
        dashboard.nav().setSelectedSessionIdByAgent({{agent, chatId}});
        // Set before live() copies the messages into the chat; attachments added later would miss
        // the chat's copy.
        second.attachments = {QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))};
        dashboard.chat().setMessages(agent, live());
        sessions = ".orvane/agents/" + agent + "/sessions";
        sessionsDir = dashboard.home.filePath(sessions);
        dashboard.home.writeFile(sessions + "/s1.jsonl", transcript);
        // Keyed by the same agent and chat id that are selected above, so the index leads from the
        // open chat to s1.jsonl.
        const QString key = ChatRewind::chatSessionKey(agent, std::nullopt, chatId);
        dashboard.home.writeFile(sessions + "/sessions.json",
                                 QJsonDocument(QJsonObject{{key, QJsonObject{{"sessionId", "s1"}}}}).toJson());
    }
    QList<ChatMessage> live() const { return {first, firstReply, second, secondReply}; }
    // True once the chat holds the two first messages and a resent turn of `text`.
    bool resent(const QString &text)
    {
        // The chat also holds four messages before the rewind, so the size alone proves nothing;
        // messages[2] still reads "beta" then. Afterwards the four are the kept pair, the new turn
        // and its reply.
        const QList<ChatMessage> messages = dashboard.chat().messages(agent);
        return messages.size() == 4 && messages[0].id == first.id && messages[2].content == text;
    }
    QList<QUuid> liveIds()
    {
        QList<QUuid> ids;
        for (const ChatMessage &message : dashboard.chat().messages(agent))
            ids.append(message.id);
        return ids;
    }
    // Read from disk on each call, whereas the transcript field keeps the bytes first written, so
    // comparing the two shows whether the file changed.
    QByteArray currentTranscript() const { return dashboard.home.readFile(sessions + "/s1.jsonl"); }
    // Only builds the state. Each call makes a new message id, so a caller that wants to remove
    // the run later must keep the returned value.
    ChatRunState runningTurn() const
    {
        ChatRunState run;
        run.identity = {QUuid::createUuid(), agent, chatId};
        run.startedAt = QDateTime::currentDateTimeUtc();
        return run;
    }
};

} // namespace

class tst_DashboardRewind : public QObject
{
    Q_OBJECT

private slots:
    // Agent id, project id and UUID are all lower-cased and the UUID loses its braces; a project
    // adds "project:p1" between agent and chat.
    void sessionKeyIsLowerCase()
    {
        const QUuid id("{0F6A1C9E-2B7D-4D5E-9A10-3C4B5D6E7F80}");
        QCOMPARE(ChatRewind::chatSessionKey("Main", std::nullopt, id),
                 QStringLiteral("agent:main:0f6a1c9e-2b7d-4d5e-9a10-3c4b5d6e7f80"));
        QCOMPARE(ChatRewind::chatSessionKey("coder", QStringLiteral("P1"), id),
                 QStringLiteral("agent:coder:project:p1:0f6a1c9e-2b7d-4d5e-9a10-3c4b5d6e7f80"));
    }

    // The errors are compared without polling, so a refusal has to be reported before
    // rewindToMessage returns. A reply's id and an unknown id give different messages.
    void refusedRewindChangesNothing()
    {
        RewindHarness h;
        h.dashboard.window.rewind->rewindToMessage(h.firstReply.id.toString(), QStringLiteral("edit"));
        QCOMPARE(h.dashboard.window.rewind->error(), QStringLiteral("找不到该消息位置，无法回滚"));
        h.dashboard.window.rewind->rewindToMessage(QUuid::createUuid().toString(), QStringLiteral("edit"));
        QCOMPARE(h.dashboard.window.rewind->error(), QStringLiteral("找不到该消息，无法回滚"));
        // Emptied last, so that the two checks above run with a session selected.
        h.dashboard.nav().setSelectedSessionIdByAgent({});
        h.dashboard.window.rewind->rewindToMessage(h.second, QStringLiteral("edit"));
        QCOMPARE(h.dashboard.window.rewind->error(), QStringLiteral("没有活动会话，无法回滚"));
        QCOMPARE(h.dashboard.window.rewind->rewindsUnderWay(), 0);
        QCOMPARE(h.liveIds().size(), 4);
        QCOMPARE(h.currentTranscript(), h.transcript);
    }

    // Whitespace counts as blank: nothing is resent, and the text of the removed message lands in
    // composerPrefill.
    void blankReplacementCutsAndHandsTheTextBack()
    {
        RewindHarness h;
        // Seeds an old error so that the empty error checked below proves the rewind cleared it.
        h.dashboard.window.rewind->setError(QStringLiteral("earlier failure"));
        h.dashboard.window.rewind->rewindToMessage(h.second.id.toString(), QStringLiteral("  \n"));
        QTRY_COMPARE(h.dashboard.window.rewind->composerPrefill(), QStringLiteral("beta"));
        QCOMPARE(h.dashboard.window.rewind->error(), QString());
        QCOMPARE(h.liveIds(), (QList<QUuid>{h.first.id, h.firstReply.id}));
        // Everything before the "u1" line must survive byte for byte: the header, "alpha" and its
        // reply.
        QCOMPARE(h.currentTranscript(), h.transcript.left(h.transcript.indexOf("{\"id\":\"u1\"")));
        QCOMPARE(QDir(h.sessionsDir).entryList({"s1.jsonl.rewind.*"}).size(), 1);
    }

    // The edited text is a new turn of the chat, with the message's attachments
    // (the harness has no gateway, so the turn ends as not connected).
    void editedTextIsResentWithTheAttachments()
    {
        RewindHarness h;
        // The outer spaces show that the text is trimmed before it is sent.
        h.dashboard.window.rewind->rewindToMessage(h.second.id.toString(), QStringLiteral("  beta, edited "));
        QTRY_VERIFY(h.resent(QStringLiteral("beta, edited")));
        const QList<ChatMessage> messages = h.dashboard.chat().messages(h.agent);
        QCOMPARE(messages[2].attachments, h.second.attachments);
        QTRY_VERIFY(h.dashboard.chat().messages(h.agent).constLast().content.startsWith("Gateway is not connected"));
        QCOMPARE(h.dashboard.window.rewind->composerPrefill(), QString());
    }

    // In the commander's chat during a collaboration the resend goes to the
    // collaboration, as a typed message does.
    void resendDuringACollaborationGoesToIt()
    {
        RewindHarness h(QStringLiteral("commander"));
        // This flag, together with the commander being the selected agent, is what sends the turn
        // down the other route.
        h.dashboard.window.collab->getOrCreate()->setIsRunning(true);
        h.dashboard.window.rewind->rewindToMessage(h.second.id.toString(), QStringLiteral("beta, edited"));
        QTRY_VERIFY(h.resent(QStringLiteral("beta, edited")));
        // messages[3] is read once below, so sending has to be over first.
        QTRY_VERIFY(!h.dashboard.window.chat->taskState()->isSendingMessage());
        const QList<ChatMessage> messages = h.dashboard.chat().messages(h.agent);
        // Unlike the direct resend above, this route carries no attachments and leaves no run
        // registered.
        QVERIFY(messages[2].attachments.isEmpty());
        QCOMPARE(messages[3].content, QStringLiteral("No response from AI."));
        QCOMPARE(messages[3].agentId, std::optional<QString>(h.agent));
        QVERIFY(h.dashboard.window.chat->taskState()->runsByMessageId().isEmpty());
    }

    // With the index gone the cut fails on disk, and the live list must then keep all four
    // messages too.
    void failedCutLeavesTheConversation()
    {
        RewindHarness h;
        QFile::remove(h.sessionsDir + "/sessions.json");
        h.dashboard.window.rewind->rewindToMessage(h.second.id.toString(), QStringLiteral("edit"));
        QTRY_COMPARE(h.dashboard.window.rewind->error(), QStringLiteral("无法读取 sessions.json"));
        QCOMPARE(h.liveIds().size(), 4);
        QCOMPARE(h.currentTranscript(), h.transcript);
    }

    void waitsForTheRunToEnd()
    {
        RewindHarness h;
        h.dashboard.window.rewind->rewindToMessage(h.second.id.toString(), QString());
        // A run still going once the stop was sent: the cut waits for it.
        const ChatRunState run = h.runningTurn();
        // Registered after rewindToMessage has returned, so the run appears while the rewind is
        // already under way.
        h.dashboard.window.chat->taskState()->registerRun(run);
        // The lambda refers to locals of this slot, so it has to fire before the slot returns; the
        // wait below lasts that long because the cut waits for the run.
        QTimer::singleShot(60, [&] { h.dashboard.window.chat->taskState()->removeRun(run.identity.messageId); });
        QTRY_COMPARE(h.dashboard.window.rewind->composerPrefill(), QStringLiteral("beta"));
        QCOMPARE(h.liveIds().size(), 2);
    }

    // The run is never removed here, so the rewind's own wait must give up, report an error and
    // cut nothing.
    void runThatNeverEndsStopsTheRewind()
    {
        RewindHarness h;
        h.dashboard.window.rewind->rewindToMessage(h.second.id.toString(), QString());
        h.dashboard.window.chat->taskState()->registerRun(h.runningTurn());
        QTRY_COMPARE(h.dashboard.window.rewind->error(), QStringLiteral("会话仍在运行，无法回滚"));
        QCOMPARE(h.liveIds().size(), 4);
        QCOMPARE(h.currentTranscript(), h.transcript);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_DashboardRewind)
#include "tst_DashboardRewind.moc"
