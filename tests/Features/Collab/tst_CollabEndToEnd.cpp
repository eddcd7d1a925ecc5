#include "../Dashboard/DashboardHarness.h"

#include "StandInCli.h"

#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/Composer/ChatComposerViewModel.h"
#include "Features/Chat/ViewModels/ChatPageViewModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QStringList commanderTexts(DashboardHarness &h)
{
    QStringList texts;
    for (const ChatMessage &message : h.chat().messages(u"commander"_s))
        texts << message.content;
    return texts;
}

// Filters a fresh copy of the texts, so the chat itself is left as it was and the order of the
// messages is kept.
QStringList commanderTextsStartingWith(DashboardHarness &h, const QString &prefix)
{
    QStringList texts = commanderTexts(h);
    texts.removeIf([&prefix](const QString &text) { return !text.startsWith(prefix); });
    return texts;
}

// The commander's closing reports, one per closing of the collaboration.
QStringList closingReports(DashboardHarness &h)
{
    // Matches the marker anywhere in a text, since the report may carry other lines before its
    // total.
    return commanderTexts(h).filter(u"Overall: "_s);
}

// A file that cannot be opened reads as empty, so the checks on its beginning or its contents fail
// instead of passing on a missing file.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A composer joined to the harness's chat and session list by hand. The collaboration signal has
// to be connected to the chat page here, because without that link a "/collab" command would leave
// the composer and reach nobody.
struct ComposedChat
{
    ChatComposerViewModel composer;

    ComposedChat(DashboardHarness &h, DashboardPages &pages)
    {
        composer.setChat(h.window.chat);
        composer.setNavigationPort(h.window.sessions);
        composer.draft()->useHistory({}, {});
        QObject::connect(&composer, &ChatComposerViewModel::collaborationRequested, pages.chatPage(),
                         &ChatPageViewModel::requestCollaboration);
    }

    // Goes through the input text as typing would, so command parsing and routing are part of what
    // is tested.
    void send(const QString &text)
    {
        composer.setInputText(text);
        composer.sendMessage();
    }
};

} // namespace

// "/collab …" typed in the composer, through the chat page's routing and the
// dashboard's engine, against the stand-in core.
class tst_CollabEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCollaborationReachesItsPlanThroughTheChat()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, R"({"agents": {"list": [{"id": "main", "default": true}]}})");
        h.build();
        ComposedChat chat(h, h.buildPages());

        // Temporary files are redirected to an empty folder before the first command is sent, so
        // that what the collaboration leaves there can be listed at the end without seeing files
        // of other processes.
        QTemporaryDir temporary;
        const QByteArray previousTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary.path().toUtf8());
        chat.send(u"/collab Write a short guide to tea"_s);
        QVERIFY(h.window.windowState->showCollabPanel());
        CollabViewModel *collab = h.window.collab->engine();
        QVERIFY(collab);
        // Both halves are needed: an engine that has not started is not running either, and a
        // session can exist while its first turn is still under way.
        QTRY_VERIFY_WITH_TIMEOUT(collab->hasSession() && !collab->isRunning(), 60000);
        QCOMPARE(collab->phase(), CollabPhase::Clarifying);
        QVERIFY(commanderTexts(h).last().startsWith(u"1. Which technology stack should be used?"_s));

        // From here the text has no "/collab" in front; selecting the commander is what directs it
        // to the open collaboration.
        h.window.sessions->setSelectedAgentId(u"commander"_s);
        chat.send(u"Green tea, for beginners"_s);
        QTRY_COMPARE_WITH_TIMEOUT(collab->phase(), CollabPhase::AwaitingApproval, 60000);
        QVERIFY(!collab->isRunning());
        const CollabSession &session = *collab->session();
        QCOMPARE(session.subtasks.size(), 2);
        // The context joins the original task and the user's answer, so the later agents see both
        // and not only the last reply.
        QVERIFY(session.taskContext.startsWith(u"Task: Write a short guide to tea. Answers: Green tea, for beginners"_s));
        QVERIFY(commanderTexts(h).last().startsWith(u"Task decomposed into 2 subtasks:\n#1 Draft outline [Generic]"_s));

        // The answer went to the commander with the dialogue before it, in the
        // collaboration's own conversation.
        QFile transcript(h.home.filePath(u".orvane/agents/commander/sessions/quorvex-collab-"_s + session.id
                                         + u"-commander.jsonl"_s));
        QVERIFY(transcript.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(transcript.readAll());
        // The transcript holds one JSON object per line, in which a line break is written as a
        // backslash and an n. The doubled backslash in the literal matches those two characters,
        // not a real line break.
        QVERIFY(lines.contains(u"[Conversation History]\\nCommander: 1. Which technology stack should be used?"_s));
        QVERIFY(lines.contains(u"[User's Latest Reply]\\nGreen tea, for beginners"_s));
        // Prompt files are gone once their turns have ended; hidden names are listed too, so a
        // leftover with a leading dot would also show.
        QVERIFY(QDir(temporary.path()).entryList({u"quorvex_collab_*"_s}, QDir::Files | QDir::Hidden).isEmpty());
        qputenv("TMPDIR", previousTemporary);
    }

    // The counterpart of the test above: the same commander, addressed without "/collab", answers
    // as an ordinary agent and leaves the collaboration engine without a session and its panel
    // closed.
    void aQuestionToTheCommanderGetsADirectAnswer()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, R"({"agents": {"list": [{"id": "main", "default": true}]}})");
        h.build();
        ComposedChat chat(h, h.buildPages());
        h.window.sessions->setSelectedAgentId(u"commander"_s);

        chat.send(u"What is oolong?"_s);
        // Polls the last message, because the waiting reply stands at the end of the chat until
        // the real answer takes its place.
        QTRY_VERIFY_WITH_TIMEOUT(h.chat().messages(u"commander"_s).last().taskStatus == ChatMessage::TaskStatus::completed,
                                 60000);
        QVERIFY(!h.window.chat->taskState()->isSendingMessage());
        const QList<ChatMessage> messages = h.chat().messages(u"commander"_s);
        QCOMPARE(messages.size(), 2); // the question and the answer; the waiting reply is gone
        QCOMPARE(messages.first().content, u"What is oolong?"_s);
        QVERIFY2(messages.last().content.contains(u"stand-in agent **commander**"_s), qPrintable(messages.last().content));
        QVERIFY(messages.last().content.contains(u"> What is oolong?"_s));
        QVERIFY(!h.window.collab->engine()->hasSession());
        QVERIFY(!h.window.windowState->showCollabPanel());
    }

    // From "/collab" to the deliverables, with the second sub-task failing once;
    // retrying it from the finished collaboration closes it a second time, once.
    void aWholeCollaborationDeliversAndARetryClosesItAgainOnce()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, R"({"agents": {"list": [{"id": "main", "default": true}]}})");
        // The rule answers one matching turn and is then used up. The second sub-task therefore
        // gets the empty reply on its first try and an ordinary one when it is retried, which
        // gives the expected 1/2 followed by 2/2.
        h.home.writeFile(u".orvane/standin/rules.json"_s,
                         R"({"rules": [{"match": {"contains": "Write the document from the outline"}, )"
                         R"("reply": "standin: subtask-empty", "times": 1}]})");
        h.build();
        ComposedChat chat(h, h.buildPages());
        QTemporaryDir temporary;
        const QByteArray previousTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary.path().toUtf8());

        chat.send(u"/collab Write a short guide to tea"_s);
        CollabViewModel *collab = h.window.collab->engine();
        QVERIFY(collab);
        QTRY_VERIFY_WITH_TIMEOUT(collab->phase() == CollabPhase::Clarifying && !collab->isRunning(), 60000);
        h.window.sessions->setSelectedAgentId(u"commander"_s);
        chat.send(u"Green tea, for beginners"_s);
        QTRY_VERIFY_WITH_TIMEOUT(collab->phase() == CollabPhase::AwaitingApproval && !collab->isRunning(), 60000);
        // While a plan waits for approval, this short reply starts its execution instead of adding
        // to the discussion.
        chat.send(u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(collab->phase() == CollabPhase::Completed && !collab->isRunning(), 120000);

        // A copy, not a reference: the retry below changes the live session, while these checks
        // and the folder path belong to the first closing.
        const CollabSession first = *collab->session();
        QCOMPARE(first.subtasks.at(0).status.kind, CollabTaskStatus::Kind::completed);
        QCOMPARE(first.subtasks.at(1).status.kind, CollabTaskStatus::Kind::failed);
        const QStringList firstReports = closingReports(h);
        QCOMPARE(firstReports.size(), 1);
        QVERIFY2(firstReports.first().contains(u"Overall: 1/2 tasks completed."_s), qPrintable(firstReports.first()));
        const QDir deliverables(CollabViewModel::collabDirPath(first.id) + u"/deliverables"_s);
        QVERIFY(deliverables.exists(u"task-1-Draft outline/result.md"_s));
        // A failed sub-task gets no folder among the deliverables, so the folder's later
        // appearance proves that the retry gathered them again.
        QVERIFY(!deliverables.exists(u"task-2-Write the document"_s));
        QVERIFY(fileContents(deliverables.filePath(u"README.md"_s)).startsWith("# Deliverables"));
        const qsizetype deliveredBefore = commanderTextsStartingWith(h, u"Deliverables gathered in:"_s).size();
        QCOMPARE(deliveredBefore, 1);

        // Takes the sub-task's id, which starts at 1; the same sub-task sits at index 1 in the
        // list.
        collab->retryTask(2);
        // Waits for the second report rather than for the phase: the phase is already Completed
        // from the first closing, so a wait on it could end before the retry had done anything.
        QTRY_VERIFY_WITH_TIMEOUT(closingReports(h).size() == 2 && !collab->isRunning(), 120000);
        QCOMPARE(collab->phase(), CollabPhase::Completed);
        QCOMPARE(collab->session()->subtasks.at(1).status.kind, CollabTaskStatus::Kind::completed);
        QVERIFY(closingReports(h).last().contains(u"Overall: 2/2 tasks completed."_s));
        QVERIFY(deliverables.exists(u"task-2-Write the document/result.md"_s));
        QVERIFY(fileContents(deliverables.filePath(u"README.md"_s)).contains("task-2-Write the document"));
        // One more than before, so the second closing announced its deliverables once and not once
        // per sub-task.
        QCOMPARE(commanderTextsStartingWith(h, u"Deliverables gathered in:"_s).size(), deliveredBefore + 1);
        qputenv("TMPDIR", previousTemporary);
    }
};

QTEST_MAIN(tst_CollabEndToEnd)
#include "tst_CollabEndToEnd.moc"
