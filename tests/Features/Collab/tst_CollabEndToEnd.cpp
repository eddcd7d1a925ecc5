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
        DashboardPages &pages = h.buildPages();
        ChatComposerViewModel composer;
        composer.setChat(h.vm().chatViewModel());
        composer.setNavigationPort(&h.vm());
        composer.draft()->useHistory({}, {});
        QObject::connect(&composer, &ChatComposerViewModel::collaborationRequested, pages.chatPage(),
                         &ChatPageViewModel::requestCollaboration);

        QTemporaryDir temporary;
        const QByteArray previousTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary.path().toUtf8());
        composer.setInputText(u"/collab Write a short guide to tea"_s);
        composer.sendMessage();
        QVERIFY(h.vm().windowState()->showCollabPanel());
        CollabViewModel *collab = h.vm().collabEngine();
        QVERIFY(collab);
        QTRY_VERIFY_WITH_TIMEOUT(collab->hasSession() && !collab->isRunning(), 60000);
        QCOMPARE(collab->phase(), CollabPhase::Clarifying);
        QVERIFY(commanderTexts(h).last().startsWith(u"1. Which technology stack should be used?"_s));

        h.vm().setSelectedAgentId(u"commander"_s);
        composer.setInputText(u"Green tea, for beginners"_s);
        composer.sendMessage();
        QTRY_COMPARE_WITH_TIMEOUT(collab->phase(), CollabPhase::AwaitingApproval, 60000);
        QVERIFY(!collab->isRunning());
        const CollabSession &session = *collab->session();
        QCOMPARE(session.subtasks.size(), 2);
        QVERIFY(session.taskContext.startsWith(u"Task: Write a short guide to tea. Answers: Green tea, for beginners"_s));
        QVERIFY(commanderTexts(h).last().startsWith(u"Task decomposed into 2 subtasks\uff1a\n#1 Draft outline [Generic]"_s));

        // The answer went to the commander with the dialogue before it, in the
        // collaboration's own conversation.
        QFile transcript(h.home.filePath(u".orvane/agents/commander/sessions/quorvex-collab-"_s + session.id
                                         + u"-commander.jsonl"_s));
        QVERIFY(transcript.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(transcript.readAll());
        QVERIFY(lines.contains(u"[Conversation History]\\nCommander: 1. Which technology stack should be used?"_s));
        QVERIFY(lines.contains(u"[User's Latest Reply]\\nGreen tea, for beginners"_s));
        QVERIFY(QDir(temporary.path()).entryList({u"quorvex_collab_*"_s}, QDir::Files | QDir::Hidden).isEmpty());
        qputenv("TMPDIR", previousTemporary);
    }

    void aQuestionToTheCommanderGetsADirectAnswer()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        h.home.writeFile(u".orvane/orvane.json"_s, R"({"agents": {"list": [{"id": "main", "default": true}]}})");
        h.build();
        DashboardPages &pages = h.buildPages();
        ChatComposerViewModel composer;
        composer.setChat(h.vm().chatViewModel());
        composer.setNavigationPort(&h.vm());
        composer.draft()->useHistory({}, {});
        QObject::connect(&composer, &ChatComposerViewModel::collaborationRequested, pages.chatPage(),
                         &ChatPageViewModel::requestCollaboration);
        h.vm().setSelectedAgentId(u"commander"_s);

        composer.setInputText(u"What is oolong?"_s);
        composer.sendMessage();
        QTRY_VERIFY_WITH_TIMEOUT(h.chat().messages(u"commander"_s).last().taskStatus == ChatMessage::TaskStatus::completed,
                                 60000);
        QVERIFY(!h.vm().taskState()->isSendingMessage());
        const QList<ChatMessage> messages = h.chat().messages(u"commander"_s);
        QCOMPARE(messages.size(), 2); // the question and the answer; the waiting reply is gone
        QCOMPARE(messages.first().content, u"What is oolong?"_s);
        QVERIFY2(messages.last().content.contains(u"stand-in agent **commander**"_s), qPrintable(messages.last().content));
        QVERIFY(messages.last().content.contains(u"> What is oolong?"_s));
        QVERIFY(!h.vm().collabEngine()->hasSession());
        QVERIFY(!h.vm().windowState()->showCollabPanel());
    }
};

QTEST_MAIN(tst_CollabEndToEnd)
#include "tst_CollabEndToEnd.moc"
