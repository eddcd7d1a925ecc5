/*
 * Drives the sidebar's state, actions and list models from code, without any view.
 * DashboardSidebarState and DashboardSidebarActions are each connected to a harness window first,
 * through setSources() and setTargets(), and then work on that live window. Tests change the
 * window and read the state, or call an action and check the selected agent, the tab and the
 * signals. Actions that need a dialog come in two steps: a signal asks for a file or folder, and a
 * second call brings the chosen URL. The list models are checked by reading their rows.
 */
#include "DashboardHarness.h"

#include "Features/Dashboard/Sidebar/DashboardSidebarActions.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarState.h"
#include "Features/Dashboard/Sidebar/SidebarAgentListModel.h"
#include "Features/Dashboard/Sidebar/SidebarAgentOperations.h"
#include "Features/Dashboard/Sidebar/SidebarSessionListProxyModel.h"
#include "Features/Sessions/ViewModels/ChatSessionListModel.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUrl>

// The sidebar's reading of the dashboard (open, unread and running marks, the
// agents it lists, which chats each list holds) and the actions it calls.
class tst_DashboardSidebar : public QObject
{
    Q_OBJECT

    static QString idText(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

    // Reads through the general model interface, so it works for proxies too. Titles come in row
    // order, which makes the comparisons check sorting as well as filtering.
    static QStringList titles(const QAbstractItemModel &model)
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.append(model.index(row, 0).data(ChatSessionListModel::TitleRole).toString());
        return result;
    }

private slots:
    // The open chat never shows as unread; on another page it is no longer open and its mark returns.
    void openChatHidesItsUnreadMarkOnlyOnTheChatPage()
    {
        DashboardHarness h;
        const ChatSession first = DashboardHarness::session("main", "First", 1);
        const ChatSession second = DashboardHarness::session("main", "Second", 5);
        DashboardHarness::seed({first, second});
        h.build();
        DashboardSidebarState state;
        state.setSources(sidebarStateSources(h.window));
        h.window.sessions->switchSession(second.id, "main");
        h.vm().selectTab(DashboardTab::Chat);
        // Set after the switch, because opening a chat clears its mark. The open chat is thus in
        // the unread set, and the state has to hide it.
        h.nav().setUnreadSessionIds({first.id, second.id});

        QVERIFY(state.isSessionOpen(idText(second.id), "main"));
        QVERIFY(!state.isUnread(idText(second.id), "main"));
        QVERIFY(state.isUnread(idText(first.id), "main"));
        // A chat counts as open only together with its agent: the same id asked for under writer
        // is not open.
        QVERIFY(!state.isSessionOpen(idText(second.id), "writer"));
        QVERIFY(state.hasSelectedSession("main"));

        h.vm().selectTab(DashboardTab::Skills);
        QVERIFY(!state.isSessionOpen(idText(second.id), "main"));
        // The mark was only hidden, never removed from the set, so it shows again as soon as the
        // tab changes.
        QVERIFY(state.isUnread(idText(second.id), "main"));
    }

    void selectingAnAgentReadsItsCurrentChatOnly()
    {
        DashboardHarness h;
        const ChatSession writerChat = DashboardHarness::session("writer", "Draft", 1);
        const ChatSession mainChat = DashboardHarness::session("main", "Main", 2);
        DashboardHarness::seed({writerChat, mainChat});
        h.build();
        DashboardSidebarActions actions;
        actions.setTargets(sidebarActionTargets(h.window));
        // Another page is up and main is the selected agent, so the action has to change both the
        // agent and the tab.
        h.vm().selectTab(DashboardTab::Skills);
        h.nav().setUnreadSessionIds({writerChat.id, mainChat.id});

        actions.selectAgentChat("writer");
        QCOMPARE(h.nav().selectedAgentId(), QStringLiteral("writer"));
        QCOMPARE(h.vm().selectedTab(), DashboardTab::Chat);
        // Only the chat that is now visible counts as read. Main's chat keeps its mark although it
        // was the open one before.
        QCOMPARE(h.nav().unreadSessionIds(), SessionIdSet{mainChat.id});

        // An agent without a selected chat: selected, the unread set untouched.
        actions.selectAgentChat("researcher");
        QCOMPARE(h.nav().selectedAgentId(), QStringLiteral("researcher"));
        QCOMPARE(h.nav().unreadSessionIds(), SessionIdSet{mainChat.id});
    }

    void agentMadeByTheCreateSheetIsSelectedOnTheChatPage()
    {
        DashboardHarness h;
        h.build();
        DashboardSidebarActions actions;
        actions.setTargets(sidebarActionTargets(h.window));
        QSignalSpy created(&actions, &DashboardSidebarActions::agentCreated);
        h.vm().selectTab(DashboardTab::SubAgents);

        actions.selectCreatedAgent("writer");
        // The signal is sent before the call returns, while the selection may follow later and is
        // therefore awaited.
        QCOMPARE(created.count(), 1);
        QTRY_COMPARE(h.nav().selectedAgentId(), QStringLiteral("writer"));
        QCOMPARE(h.vm().selectedTab(), DashboardTab::Chat);
        QVERIFY(h.window.createAgentSheet);
    }

    void renameRequestMakesTheChatCurrentBeforeTheCardOpens()
    {
        DashboardHarness h;
        const ChatSession writerChat = DashboardHarness::session("writer", "Draft", 1);
        const ChatSession mainChat = DashboardHarness::session("main", "Main", 2);
        DashboardHarness::seed({writerChat, mainChat});
        h.build();
        DashboardSidebarActions actions;
        actions.setTargets(sidebarActionTargets(h.window));
        QSignalSpy requested(&actions, &DashboardSidebarActions::renameRequested);
        h.vm().selectTab(DashboardTab::Plugins);

        // The chat belongs to an agent that is not selected, and the Plugins page is up. The
        // request has to change agent, chat and tab, so that the rename applies to the chat the
        // user sees.
        actions.requestRenameSession(idText(writerChat.id), "Draft");
        QCOMPARE(h.nav().selectedAgentId(), QStringLiteral("writer"));
        QCOMPARE(h.window.sessions->selectedSessionId("writer"), writerChat.id);
        QCOMPARE(h.vm().selectedTab(), DashboardTab::Chat);
        QCOMPARE(requested.count(), 1);
    }

    // Pinned chats stand only in the pinned group; project chats only in their folder.
    void agentListsLeaveOutPinnedAndOtherProjectsChats()
    {
        DashboardHarness h;
        ChatSession pinned = DashboardHarness::session("main", "Pinned", 9);
        pinned.isPinned = true;
        ChatSession inProject = DashboardHarness::session("main", "In project", 8);
        inProject.projectId = "proj-1";
        ChatSession archived = DashboardHarness::session("main", "Archived", 7);
        archived.isArchived = true;
        DashboardHarness::seed({pinned, inProject, archived, DashboardHarness::session("main", "Plain", 3),
                                DashboardHarness::session("writer", "Other agent", 4)});
        h.build();
        ChatSessionListModel *source = h.window.navigation->sessionList();
        // The source model holds all five chats, including the archived one and writer's. Leaving
        // some out is the proxy's work alone.
        QTRY_COMPARE(source->rowCount(), 5);

        SidebarSessionListProxyModel general;
        // Attached before the source is set, so the tester also checks the model's signals and
        // indexes during the filter changes below.
        QAbstractItemModelTester tester(&general);
        general.setSourceModel(source);
        general.setAgentId("main");
        // Of the five, Pinned, In project and Other agent are left out by group, project and
        // agent, and Archived by the default filter, which leaves Plain.
        QCOMPARE(titles(general), QStringList{"Plain"});
        general.setFilter(ChatSessionListFilter::All);
        // The wider filter brings back only the archived chat, which stands first because 7 is
        // newer than 3. Pinned and project chats stay out under any filter tested here.
        QCOMPARE(titles(general), (QStringList{"Archived", "Plain"}));

        SidebarSessionListProxyModel project;
        project.setSourceModel(source);
        project.setAgentId("main");
        // With a project id the same proxy turns round: it keeps that project's chats and leaves
        // out the general ones.
        project.setProjectId("proj-1");
        QCOMPARE(titles(project), QStringList{"In project"});
    }

    void builtInAgentsCannotBeRemoved_data()
    {
        QTest::addColumn<QString>("agentId");
        QTest::addColumn<bool>("removable");
        // The three fixed ids are refused by name; writer stands for an agent the user made. The
        // check is static and needs no model.
        QTest::newRow("main") << "main" << false;
        QTest::newRow("commander") << "commander" << false;
        QTest::newRow("help-assistant") << "help-assistant" << false;
        QTest::newRow("writer") << "writer" << true;
    }

    void builtInAgentsCannotBeRemoved()
    {
        QFETCH(QString, agentId);
        QFETCH(bool, removable);
        QCOMPARE(SidebarAgentListModel::isRemovable(agentId), removable);
    }

    // An agent the core still lists after its delete command: the alert says
    // so and stays past the time that closes other errors, until dismissed.
    void aFailedRemovalAlertStaysUntilDismissed()
    {
        DashboardHarness h;
        // The configuration names writer, and the test never takes it out of the file, so the
        // agent is still listed after the removal is tried.
        h.home.writeFile(".orvane/orvane.json", R"({"agents": {"list": [{"id": "main"}, {"id": "writer"}]}})");
        h.build();
        h.vm().setTimings({10, 100, 10, 0.01});
        // The agents are read from that file after the window is built, so the removal has to wait
        // until they have arrived.
        QTRY_VERIFY(!h.nav().availableAgents().isEmpty());
        DashboardSidebarActions actions;
        actions.setTargets(sidebarActionTargets(h.window));

        actions.removeAgent("writer");
        // Allows 30 seconds instead of the macro's usual five, because the alert comes only after
        // the delete attempt has ended.
        QTRY_VERIFY_WITH_TIMEOUT(h.vm().showError(), 30000);
        QVERIFY(h.vm().errorMessage().contains("writer"));
        // A success toast outlasts the errors' time-out; the alert is still up after it.
        h.vm().showSuccessMessage("later");
        QTRY_VERIFY(!h.vm().showSuccess());
        QVERIFY(h.vm().showError());
        h.vm().dismissError();
        QVERIFY(!h.vm().showError());

        // A plain error still goes by itself.
        h.vm().showErrorMessage("brief");
        QTRY_VERIFY(!h.vm().showError());
    }

    // What reaches the core's add command: its own id rule, checked before any shell line is built.
    void agentListHidesInternalAgentsAndFollowsRenames()
    {
        SidebarAgentListModel agents;
        QAbstractItemModelTester tester(&agents);
        agents.setAgents({{"main", "Main", {}, {}, {}, {}}, {"help-assistant", "Help", {}, {}, {}, {}},
                          {"writer", "", {}, {}, {}, {}}});
        // Three agents go in and two rows come out, since help-assistant is internal. Writer
        // therefore moves up to row 1, and its empty name is replaced by its id.
        QCOMPARE(agents.rowCount(), 2);
        QCOMPARE(agents.index(1).data(SidebarAgentListModel::NameRole).toString(), QStringLiteral("writer"));
        // The same ids with new names: the model has to take over the names even though its set of
        // visible agents is unchanged.
        agents.setAgents({{"main", "Main agent", {}, {}, {}, {}}, {"writer", "Writer", {}, {}, {}, {}}});
        QCOMPARE(agents.index(0).data(SidebarAgentListModel::NameRole).toString(), QStringLiteral("Main agent"));
    }

    // Export asks the window for a file named after the chat, then writes what the dialog chose.
    void exportAsksForAFileThenWritesTheChosenOne()
    {
        DashboardHarness h;
        const ChatSession chat = DashboardHarness::session("main", "Plans/ideas/draft", 1);
        DashboardHarness::seed({chat});
        h.build();
        DashboardSidebarActions actions;
        actions.setTargets(sidebarActionTargets(h.window));
        QSignalSpy asked(&actions, &DashboardSidebarActions::exportRequested);

        // An id that belongs to no chat must not open a dialog, as there would be nothing to write
        // afterwards.
        actions.exportSession(QUuid::createUuid().toString());
        QCOMPARE(asked.count(), 0);
        actions.exportSession(chat.id.toString());
        QCOMPARE(asked.count(), 1);
        // The signal carries the chat's id first and the suggested name second. Slashes in the
        // title become underscores, or the name would be read as folders.
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("Plans_ideas_draft.md"));

        const QString remoteTarget = h.home.filePath("remote.md");
        // The path part of this address is a valid local path. Code that used the path and ignored
        // the scheme would create the file here, so its absence shows that only local targets are
        // written.
        actions.exportSessionTo(chat.id.toString(), QUrl(QStringLiteral("sftp://host") + remoteTarget));
        QVERIFY(!QFile::exists(remoteTarget));
        const QString target = h.home.filePath("Plans ideas.md");
        actions.exportSessionTo(asked.first().at(0).toString(), QUrl::fromLocalFile(target));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The replacement applies to the file name only; the heading inside the file keeps the
        // title with its slashes.
        QVERIFY(file.readAll().startsWith("# Plans/ideas/draft\n"));
    }

    // Open folder as project asks the window for a folder, then binds the chosen one to that agent.
    void openProjectAsksForAFolderThenBindsTheChosenOne()
    {
        DashboardHarness h;
        h.build();
        DashboardSidebarActions actions;
        actions.setTargets(sidebarActionTargets(h.window));
        QSignalSpy asked(&actions, &DashboardSidebarActions::projectFolderRequested);

        actions.openProject("writer");
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(0).toString(), QStringLiteral("writer"));
        // Asking alone must register nothing, because the user may still cancel the dialog.
        QVERIFY(h.nav().projectsById().isEmpty());

        const QString folder = h.home.filePath("code/site");
        QVERIFY(QDir().mkpath(folder));
        actions.attachProjectFolder(QUrl::fromLocalFile(folder), "writer");
        QCOMPARE(h.nav().projectsById().size(), 1);
        // The URL has to be turned into a plain local path, without its file scheme, before it is
        // stored.
        QCOMPARE(h.nav().projectsById().cbegin()->rootPath, folder);
        QCOMPARE(h.nav().projectBindingsByAgent().value("writer").size(), 1);
        // Attaching also selects the agent the folder was chosen for, here writer instead of the
        // initial main.
        QCOMPARE(h.window.sessions->selectedAgentId(), QStringLiteral("writer"));
    }
};

// This macro defines main(), so each of the two test classes has to be built as a program of its
// own.
QTEST_MAIN(tst_DashboardSidebar)
#include "tst_DashboardSidebar.moc"
