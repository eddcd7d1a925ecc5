/*
 * Drives the chat page's timeline through a whole dashboard window: chats are seeded first,
 * build() then opens the window, and the tests wait for the messages to arrive before they look at
 * rows. They cover how many of the newest messages are shown and how many stay hidden, how that
 * limit behaves when chats are switched or grow, and which folder a reply's file names are
 * resolved in.
 */
#include "DashboardHarness.h"

#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Sessions/ViewModels/SelectedChatTimeline.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

// The chat page's timeline as the window's selection drives it.
class tst_SelectedChatTimeline : public QObject
{
    Q_OBJECT

    static QList<ChatMessage> conversation(int count)
    {
        // Even positions are user messages and odd ones replies, each with its position as text.
        QList<ChatMessage> messages;
        for (int i = 0; i < count; ++i)
            messages.append(i % 2 == 0 ? DashboardHarness::user(QString::number(i))
                                       : DashboardHarness::reply(QString::number(i)));
        return messages;
    }

    static QUuid rowId(ChatTimelineListModel *timeline, int row)
    {
        return timeline->rows().at(row).id();
    }

private slots:
    void historyShowsTheNewestMessagesAndGrowsOnRequest_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("hidden");
        // The first 30 messages from the end are shown without asking, and a press adds up to 100
        // more: 250 messages give 30, 130, 230 and then 250 rows, the last press finding just 20
        // left.
        QTest::newRow("exactly the tail") << 30 << 0 << 30 << 0;
        QTest::newRow("one over the tail") << 31 << 0 << 30 << 1;
        QTest::newRow("one over, loaded") << 31 << 1 << 31 << 0;
        QTest::newRow("long chat") << 250 << 0 << 30 << 220;
        QTest::newRow("long chat, one press") << 250 << 1 << 130 << 120;
        QTest::newRow("long chat, two presses") << 250 << 2 << 230 << 20;
        QTest::newRow("long chat, three presses") << 250 << 3 << 250 << 0;
    }

    void historyShowsTheNewestMessagesAndGrowsOnRequest()
    {
        QFETCH(int, count);
        QFETCH(int, presses);
        QFETCH(int, shown);
        QFETCH(int, hidden);
        DashboardHarness h;
        const ChatSession chat = DashboardHarness::session("main", "Long", 1, conversation(count));
        DashboardHarness::seed({chat});
        h.build();
        // Messages arrive after build() returns; pressing before that would act on a timeline not
        // yet filled.
        QTRY_COMPARE(h.window.chatTimeline->currentMessageCount(), count);

        for (int i = 0; i < presses; ++i)
            h.window.chatTimeline->loadEarlierMessages();
        ChatTimelineListModel *timeline = h.window.chatTimeline->model();
        QCOMPARE(timeline->rowCount(), shown);
        QCOMPARE(h.window.chatTimeline->hiddenEarlierCount(), hidden);
        // The oldest row shown is the message at count - shown: with 250 messages and one press,
        // 250 - 130 = 120.
        QCOMPARE(rowId(timeline, 0), chat.messages.at(count - shown).id);
        QCOMPARE(rowId(timeline, shown - 1), chat.messages.constLast().id);
    }

    void historyLimitsArePerChatAndTheTailFollowsNewMessages()
    {
        DashboardHarness h;
        const ChatSession first = DashboardHarness::session("main", "First", 1, conversation(40));
        const ChatSession second = DashboardHarness::session("main", "Second", 5, conversation(31));
        DashboardHarness::seed({first, second});
        h.build();
        // The second chat is the one open after build(), with no switchSession call.
        QTRY_COMPARE(h.window.sessions->chatMessages(), second.messages);
        // Attached after the messages are in, so the count below covers the press alone.
        QSignalSpy hiddenChanged(h.window.chatTimeline, &SelectedChatTimeline::hiddenEarlierCountChanged);
        h.window.chatTimeline->loadEarlierMessages();
        QCOMPARE(h.window.chatTimeline->hiddenEarlierCount(), 0);
        QCOMPARE(hiddenChanged.size(), 1);

        h.window.sessions->switchSession(first.id);
        QTRY_COMPARE(h.window.sessions->chatMessages(), first.messages);
        // The press in the second chat must not widen this one: 40 messages still show 30 and hide
        // 10.
        QCOMPARE(h.window.chatTimeline->model()->rowCount(), 30);
        QCOMPARE(h.window.chatTimeline->hiddenEarlierCount(), 10);

        // A new message at the limit hides the oldest row shown.
        const ChatMessage latest = DashboardHarness::user("latest");
        h.chat().appendMessage("main", latest);
        QCOMPARE(h.window.chatTimeline->model()->rowCount(), 30);
        // Now 41 messages with 30 rows, so 11 are hidden.
        QCOMPARE(h.window.chatTimeline->hiddenEarlierCount(), 11);
        QCOMPARE(rowId(h.window.chatTimeline->model(), 29), latest.id);

        h.window.sessions->switchSession(second.id);
        QTRY_COMPARE(h.window.sessions->chatMessages(), second.messages);
        // The second chat keeps the limit it was given before the switch; falling back to the tail
        // would show 30 and hide 1.
        QCOMPARE(h.window.chatTimeline->model()->rowCount(), 31);
        QCOMPARE(h.window.chatTimeline->hiddenEarlierCount(), 0);
    }

    // A reply's file names resolve in the chat's project folder, or in the
    // agent's workspace for a chat outside any project.
    void repliesLinkFilesInTheChatsProjectOrTheAgentsWorkspace_data()
    {
        QTest::addColumn<bool>("inProject");
        QTest::newRow("project chat") << true;
        QTest::newRow("general chat") << false;
    }

    void repliesLinkFilesInTheChatsProjectOrTheAgentsWorkspace()
    {
        QFETCH(bool, inProject);
        DashboardHarness h;
        const QString folder = inProject ? QDir::home().filePath("Projects/site") : AgentWorkspaceLocator::effective("main");
        // The folder has to exist before the file in it can be opened for writing.
        QVERIFY(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath("report.md"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Left empty, since the link depends on the file being there and not on what it holds.
        file.close();
        ChatSession chat = DashboardHarness::session(
            "main", "Report", 1, {DashboardHarness::user("write it"), DashboardHarness::reply("Saved report.md for you.")});
        // Without these two fields the chat belongs to no project, and the agent's workspace is
        // expected instead.
        if (inProject) {
            chat.projectId = "site";
            chat.projectRoot = folder;
        }
        DashboardHarness::seed({chat});

        h.build();
        ChatTimelineListModel *timeline = h.window.chatTimeline->model();
        QTRY_COMPARE(timeline->rowCount(), 2);
        const QModelIndex reply = timeline->index(1);
        QCOMPARE(reply.data(ChatTimelineListModel::WorkspaceRootPathRole).toString(), folder);
        // The reference is expected as a canonical path with symbolic links resolved.
        // canonicalFilePath() is empty for a file that doesn't exist, so the file must still be
        // there at this point.
        QCOMPARE(reply.data(ChatTimelineListModel::FileReferencesRole).toStringList(),
                 QStringList{QFileInfo(file).canonicalFilePath()});
    }
};

QTEST_MAIN(tst_SelectedChatTimeline)
#include "tst_SelectedChatTimeline.moc"
