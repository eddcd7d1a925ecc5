/*
 * Changes the navigation, chat and tab state of a dashboard built by DashboardHarness and reads
 * what its DashboardWindowState makes of it. That object is mostly not told anything directly: the
 * title, the message list and the workspace root have to follow from the chat that h.openChat()
 * opens and the messages set afterwards. Panel width, terminal, inspector and file previews are
 * driven through its own methods. The tests of the extras prompt need no dashboard, but the answer
 * is kept in QSettings and shared by all prompt objects, so the key is removed around its use.
 */
#include "DashboardHarness.h"

#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/InspectorColumnState.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/Dashboard/Window/SessionTitleUserMessageListModel.h"
#include "Features/Workspace/Inspector/InspectorBus.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

// The window state the dashboard keeps for its view: the open chat's title
// chip with its list of user messages, the folder the inspector shows, the
// collaboration panel's width and the one-time question about extras.
class tst_DashboardWindowState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A chip needs three things at once: a title that is not blank after trimming, at least one
    // message and the chat page. Each of the last three rows takes away one of them.
    void sessionTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("messageCount");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("shown");

        const int chat = int(DashboardTab::Chat);
        QTest::newRow("title on the chat page") << "Trip plan" << 2 << chat << "Trip plan";
        QTest::newRow("surrounding blanks trimmed") << "  Trip plan \n" << 2 << chat << "Trip plan";
        QTest::newRow("blank title: no chip") << " \n\t " << 2 << chat << "";
        QTest::newRow("messages still loading: no chip") << "Trip plan" << 0 << chat << "";
        QTest::newRow("other pages: no chip") << "Trip plan" << 2 << int(DashboardTab::Skills) << "";
    }

    void sessionTitle()
    {
        QFETCH(QString, title);
        QFETCH(int, messageCount);
        QFETCH(int, tab);
        DashboardHarness h;
        DashboardViewModel &vm = h.build();
        DashboardWindowState *state = h.window.windowState;

        h.openChat(title);
        QList<ChatMessage> messages;
        // Only zero or not matters here: a positive count gives the same two messages, whatever
        // the number.
        if (messageCount > 0)
            messages = {DashboardHarness::user(QStringLiteral("hello")), DashboardHarness::reply(QStringLiteral("hi"))};
        h.chat().setMessages(QStringLiteral("main"), messages);
        // Selected last, so the other page hides a chip that would otherwise be due.
        vm.selectTab(DashboardTab(tab));

        // Compares with the column "shown" of the current row, which is why that column is not
        // fetched above.
        QTEST(state->sessionTitle(), "shown");
    }

    void userMessageListShowsOnlyUserMessagesAsText()
    {
        DashboardHarness h;
        h.build();
        SessionTitleUserMessageListModel *list = h.window.windowState->userMessages();
        // Attached before the first change, it checks the indexes and signals of the model during
        // the whole test and reports a breach as a test failure.
        QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        h.openChat(QStringLiteral("Trip"));

        // The outer blanks and line ends are trimmed and the inner \r\n becomes \n, which leaves
        // "line one\nline two".
        ChatMessage first = DashboardHarness::user(QStringLiteral("\r\n  line one\r\nline two  \r\n"));
        first.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 5));
        // Two separate messages with the same blank text. A list that told its rows apart by text
        // would merge them.
        const ChatMessage blank = DashboardHarness::user(QStringLiteral(" \r\n\t"));
        const ChatMessage twin = DashboardHarness::user(QStringLiteral(" \r\n\t"));
        h.chat().setMessages(QStringLiteral("main"),
                             {first, DashboardHarness::reply(QStringLiteral("answer")), blank, twin});

        // Four messages less the assistant's reply.
        QCOMPARE(list->rowCount(), 3);
        const auto text = [&](int row) { return list->index(row).data(SessionTitleUserMessageListModel::TextRole); };
        const auto stamp = [&](int row) {
            return list->index(row).data(SessionTitleUserMessageListModel::TimestampTextRole).toString();
        };
        QCOMPARE(text(0).toString(), QStringLiteral("line one\nline two"));
        QCOMPARE(stamp(0), QStringLiteral("2026-03-01 09:05"));
        QCOMPARE(text(1).toString(), QStringLiteral("Empty message"));
        // No time was set on this message, and its row shows an empty text rather than a made-up
        // date.
        QVERIFY(stamp(1).isEmpty());
        // Same text, two rows; only the last has no divider after it.
        QCOMPARE(text(2).toString(), QStringLiteral("Empty message"));
        QCOMPARE(list->index(1).data(SessionTitleUserMessageListModel::IsLastRole).toBool(), false);
        QCOMPARE(list->index(2).data(SessionTitleUserMessageListModel::IsLastRole).toBool(), true);

        // A streaming edit of one message changes that row, not the list.
        QSignalSpy resets(list, &QAbstractItemModel::modelReset);
        QSignalSpy edits(list, &QAbstractItemModel::dataChanged);
        first.content = QStringLiteral("edited");
        // The 0 is a position in the chat's messages, not a row of the list. The two agree here
        // only because the first message is from the user. The copy keeps its id, so it counts as
        // the same message with new text.
        h.chat().replaceMessage(QStringLiteral("main"), 0, first);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(edits.size(), 1);
        QCOMPARE(text(0).toString(), QStringLiteral("edited"));
    }

    // The root is chosen in this order: a registered project found by its id, then the root stored
    // with the chat, then the agent's own workspace. The name follows the same choice, and a blank
    // one is replaced by the name of the folder.
    void workspaceRoot_data()
    {
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<QString>("projectRoot");
        QTest::addColumn<QString>("projectDisplayName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("projectBound");

        QTest::newRow("registered project") << "p1" << "/work/other" << "Other" << "Registered" << "/work/registered" << true;
        QTest::newRow("unknown project falls back to the chat's root")
            << "gone" << "/work/site" << "  Site \n" << "Site" << "/work/site" << true;
        // The trailing slash stays in the path but does not empty the name, which is still "site".
        QTest::newRow("blank name shows the folder") << "" << "/work/site/" << " " << "site" << "/work/site/" << true;
        // The empty path stands for a folder known only at run time; the test looks it up through
        // AgentWorkspaceLocator.
        QTest::newRow("no project data: agent workspace") << "" << "" << "" << "Agent Workspace" << "" << false;
    }

    void workspaceRoot()
    {
        QFETCH(QString, projectId);
        QFETCH(QString, projectRoot);
        QFETCH(QString, projectDisplayName);
        QFETCH(QString, path);
        DashboardHarness h;
        h.build();
        // Only p1 is registered, so the id "gone" finds no project and has to fall through to the
        // chat's own data.
        ProjectRecord registered;
        registered.id = QStringLiteral("p1");
        registered.displayName = QStringLiteral("Registered");
        registered.rootPath = QStringLiteral("/work/registered");
        h.nav().setProjectsById({{registered.id, registered}});

        // An empty column leaves the field untouched, so the last row has no project data at all
        // rather than empty strings. The blank name " " is not empty, so it is stored and has to
        // be recognised as blank later.
        h.openChat(QStringLiteral("Chat"), [&](ChatSessionMetadata &meta) {
            if (!projectId.isEmpty())
                meta.projectId = projectId;
            if (!projectRoot.isEmpty())
                meta.projectRoot = projectRoot;
            if (!projectDisplayName.isEmpty())
                meta.projectDisplayName = projectDisplayName;
        });

        DashboardWindowState *state = h.window.windowState;
        QTEST(state->workspaceRootName(), "name");
        QTEST(state->workspaceRootIsProjectBound(), "projectBound");
        // Row and lookup must agree on the agent, and the chat opened here belongs to main.
        const QString expectedPath =
            path.isEmpty() ? AgentWorkspaceLocator::effective(QStringLiteral("main")) : path;
        QCOMPARE(state->workspaceRootPath(), expectedPath);
    }

    // The width starts at 320 and stays between 220 and 500. A drag is given as the distance from
    // where it began, not from the last position.
    void collabPanelWidthStaysInItsBoundsAndCarriesOver()
    {
        DashboardHarness h;
        h.build();
        DashboardWindowState *state = h.window.windowState;
        QCOMPARE(state->collabPanelWidth(), 320.0);

        state->dragCollabPanel(-1000);
        QCOMPARE(state->collabPanelWidth(), 220.0);
        // Counted from 320 again, not from the 220 just reached: 320 + 1000 is cut to 500.
        state->dragCollabPanel(1000);
        QCOMPARE(state->collabPanelWidth(), 500.0);
        // Still the same drag, so this gives 320 + 80 = 400. Added to the 500 shown before, it
        // would have stayed at the upper bound.
        state->dragCollabPanel(80);
        // Ending the drag makes 400 the starting point of the next one, which is why -10 gives 390
        // below.
        state->endCollabPanelDrag();

        // Collapsing and expanding keeps the width; the next drag starts there.
        state->setCollabPanelCollapsed(true);
        state->setCollabPanelCollapsed(false);
        QCOMPARE(state->collabPanelWidth(), 400.0);
        state->dragCollabPanel(-10);
        QCOMPARE(state->collabPanelWidth(), 390.0);
    }

    void leavingChatHidesTheInspectorAndKeepsTheTerminal()
    {
        DashboardHarness h;
        DashboardViewModel &vm = h.build();
        DashboardWindowState *state = h.window.windowState;
        state->setTerminalOpen(true);
        // reveal() only asks for the opening; expandFinished() plays the split view's report that
        // it is done. Without it the column would still be opening, and leaving the chat page
        // would drop it.
        state->inspector()->reveal();
        state->inspector()->expandFinished();

        vm.selectTab(DashboardTab::Logs);
        QVERIFY(!state->chatPageShowing());
        QVERIFY(!state->inspector()->isExpanded());
        QVERIFY(state->terminalOpen());

        // The column comes back without a new reveal(), because leaving the page only hid it.
        vm.selectTab(DashboardTab::Chat);
        QVERIFY(state->inspector()->isExpanded());
    }

    void everyFileRequestReachesTheInspectorOnce()
    {
        DashboardHarness h;
        h.build();
        InspectorBus *bus = h.window.windowState->inspectorBus();
        // No pane takes the requests while the test runs, so the last one is still pending at the
        // end.
        QSignalSpy posted(bus, &InspectorBus::qvxOpenWorkspaceFilePreview);

        h.window.windowState->previewFileInInspector(QStringLiteral("/tmp/a.md"));
        h.window.windowState->previewFileInInspector(QStringLiteral("/tmp/a.md"));

        // The same path twice is two requests; the closed column opens for the first.
        QCOMPARE(posted.size(), 2);
        QCOMPARE(posted.at(0).at(0).value<QVXFilePreviewRequest>(), (QVXFilePreviewRequest{QStringLiteral("/tmp/a.md"), true}));
        QCOMPARE(h.window.windowState->inspector()->expandRequestId(), 1);
        // A pane that comes on screen later takes the last one, once.
        QVERIFY(bus->takePendingRequest().has_value());
        QVERIFY(!bus->takePendingRequest().has_value());
    }

    // An answer is given once and holds for later prompts, whichever way it went. Approval is true
    // only after approve(); being shown or declined must leave it false.
    void recommendedExtrasAreOfferedOnceAndNeverInstalledUnasked()
    {
        QSettings().remove(RecommendedExtrasPrompt::answerKey);
        RecommendedExtrasPrompt prompt;

        // A call with false shows nothing and does not count as an answer, so the next call with
        // true still presents the question.
        prompt.offerIfUnanswered(false);
        QVERIFY(!prompt.isPresented());
        prompt.offerIfUnanswered(true);
        QVERIFY(prompt.isPresented());
        QVERIFY(!prompt.installApproved());

        prompt.decline();
        QVERIFY(!prompt.isPresented());
        QVERIFY(!prompt.installApproved());

        // A second object stands for the next start of the app. It shares nothing with the first
        // but the saved answer.
        RecommendedExtrasPrompt nextLaunch;
        nextLaunch.offerIfUnanswered(true);
        QVERIFY(!nextLaunch.isPresented());

        // The saved answer is looked up at each offer, so once it is gone the same object asks
        // again.
        QSettings().remove(RecommendedExtrasPrompt::answerKey);
        nextLaunch.offerIfUnanswered(true);
        nextLaunch.approve();
        QVERIFY(nextLaunch.installApproved());
        QSettings().remove(RecommendedExtrasPrompt::answerKey);
    }

    // The question names what a yes installs; a kind with nothing to install says nothing.
    void recommendedExtrasQuestionNamesWhatItInstalls()
    {
        RecommendedExtrasPrompt prompt;
        // Counts changes of the offered lists: setting equal lists a second time must not signal
        // again, so the count stays at one.
        QSignalSpy offered(&prompt, &RecommendedExtrasPrompt::offeredChanged);
        QCOMPARE(prompt.skillsText(), QString());
        prompt.setOffered({QStringLiteral("Weather"), QStringLiteral("Web Research")}, {});
        QCOMPARE(prompt.skillsText(), QStringLiteral("Skills: Weather, Web Research"));
        QCOMPARE(prompt.pluginsText(), QString());
        prompt.setOffered({QStringLiteral("Weather"), QStringLiteral("Web Research")}, {});
        QCOMPARE(offered.size(), 1);
        // Both lists are replaced, not merged, so the skills text becomes empty again.
        prompt.setOffered({}, {QStringLiteral("Feishu")});
        QCOMPARE(prompt.skillsText(), QString());
        QCOMPARE(prompt.pluginsText(), QStringLiteral("Plugins: Feishu"));
    }
};

QTEST_MAIN(tst_DashboardWindowState)
#include "tst_DashboardWindowState.moc"
