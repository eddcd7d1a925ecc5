/*
 * Runs the dashboard's chat handling against stored sessions, comparing what the window shows with
 * what is on disk. A test seeds chats first, then builds the window, so that start-up finds them;
 * it then drives the session navigator and the chat view model as the user interface would. Tests
 * about start-up itself call makeWindow() and settleStartUp() rather than build(), to look at the
 * state before the store's index has arrived. Reads and some saves finish on the event loop, so
 * their results are awaited with the QTRY_ macros, while a plain QCOMPARE right after a call
 * demands that the effect is already there.
 */
#include "DashboardHarness.h"
#include "Features/Sessions/SessionPersistence/ChatSessionPersistence.h"

#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/ViewModels/SelectedChatTimeline.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

class tst_DashboardSessions : public QObject
{
    Q_OBJECT

    static QList<ChatMessage> withUserTurn(QList<ChatMessage> messages, const QString &text)
    {
        // The list is taken by value, so the caller's seeded messages stay as they were and can
        // still be compared with the file on disk.
        messages.append(DashboardHarness::user(text));
        return messages;
    }

private slots:
    // The number given to session() orders the chats: main has 1 and 5, so the one with 5 opens,
    // while writer has a single chat and gets that one.
    void startupSelectsEachAgentsNewestChatAndLoadsTheSelectedOne()
    {
        DashboardHarness h;
        const ChatSession older = DashboardHarness::session("main", "Older", 1);
        const ChatSession newer = DashboardHarness::session("main", "Newer", 5);
        const ChatSession writer = DashboardHarness::session("writer", "Draft", 2);
        DashboardHarness::seed({older, newer, writer});

        h.build();
        QCOMPARE(h.window.sessions->selectedSessionId("main"), newer.id);
        QCOMPARE(h.window.sessions->selectedSessionId("writer"), writer.id);
        QCOMPARE(h.window.sessions->chatMessages(), newer.messages);
        // Every agent gets a selection at start, but only the selected agent's history is loaded.
        // Writer's messages must stay out of memory until its chat is shown.
        QVERIFY(!h.chat().chatMessagesByAgent().contains("writer"));
    }

    // With the list showing only archived chats, an agent without any starts
    // with no chat open: the page shows an empty new chat, and a message sent
    // there makes that new chat instead of landing in a stored one the page
    // does not show.
    void aSendWithNoChatOpenMakesTheNewChatThePageShows()
    {
        DashboardHarness h;
        const ChatSession trip = DashboardHarness::session("main", "Trip", 1);
        const ChatSession scheduled = DashboardHarness::session("main", "Scheduled: Morning summary", 5, {});
        DashboardHarness::seed({trip, scheduled});
        // The filter has to be stored before build(), because start-up already uses it to choose
        // the chats. The guard removes the key on every way out, including the early return of a
        // failed check, so the filter does not leak into the next test.
        QSettings().setValue(SessionNavigationState::sessionListFilterKey, QStringLiteral("archived"));
        const auto restoreFilter = qScopeGuard([] { QSettings().remove(SessionNavigationState::sessionListFilterKey); });
        h.build();
        QVERIFY(!h.window.sessions->selectedSessionId("main"));
        QVERIFY(h.window.sessions->chatMessages().isEmpty());

        // The first message is passed along because the new chat takes its title from it, here
        // "hello".
        const auto sent = h.window.chat->ensureActiveSessionId("main", {DashboardHarness::user("hello")});
        QVERIFY(sent && *sent != trip.id && *sent != scheduled.id);
        QCOMPARE(h.window.sessions->selectedSessionId("main"), sent);
        // The save runs in the background. Without this wait the fresh stores below, which read
        // from disk and not from the window's memory, could look before the file is written.
        h.store().waitForPendingWrites();
        QCOMPARE(ChatSessionStore().loadSession(*sent)->title, QStringLiteral("hello"));
        QVERIFY(ChatSessionStore().loadSession(scheduled.id)->messages.isEmpty());
        QCOMPARE(ChatSessionStore().loadSession(trip.id)->messages, trip.messages);
    }

    // An empty chat, such as one a scheduled job made, would open as if new
    // while messages went into it: the newest chat with a conversation opens.
    void startupOpensTheNewestChatWithAConversation()
    {
        DashboardHarness h;
        const ChatSession trip = DashboardHarness::session("main", "Trip", 1);
        // The empty list as last argument makes a chat without messages; leaving it out gives the
        // harness's default conversation. This one has 5 against Trip's 1, so choosing by time
        // alone would open it.
        const ChatSession scheduled = DashboardHarness::session("main", "Scheduled: Morning summary", 5, {});
        const ChatSession onlyScheduled = DashboardHarness::session("writer", "Scheduled: Weekly report", 5, {});
        DashboardHarness::seed({trip, scheduled, onlyScheduled});

        h.build();
        QCOMPARE(h.window.sessions->selectedSessionId("main"), trip.id);
        QCOMPARE(h.window.sessions->chatMessages(), trip.messages);
        // Writer has no chat with a conversation, so the empty one is still chosen rather than
        // leaving the agent with no selection.
        QCOMPARE(h.window.sessions->selectedSessionId("writer"), onlyScheduled.id);
    }

    // The dashboard never waits for the store's read: the lists and the
    // active chat come with it, from the event loop or, while a window still
    // loads, published ahead of it as the window appears.
    void startupRestoresTheChatsWhenTheIndexIsRead_data()
    {
        QTest::addColumn<bool>("publishAhead");
        QTest::newRow("read delivered by the event loop") << false;
        QTest::newRow("read published ahead of the event loop") << true;
    }

    void startupRestoresTheChatsWhenTheIndexIsRead()
    {
        QFETCH(bool, publishAhead);
        DashboardHarness h;
        const ChatSession older = DashboardHarness::session("main", "Older", 1);
        const ChatSession newer = DashboardHarness::session("main", "Newer", 5);
        DashboardHarness::seed({older, newer});

        // makeWindow() returns before the index has been read, which lets the checks below see the
        // unrestored state: no sessions listed and the flag still false.
        h.makeWindow();
        h.vm().setTimings({200, 120, 10, 0.01});
        QVERIFY(!h.window.sessions->sessionsRestored());
        QVERIFY(h.nav().sessionsByAgent().isEmpty());
        // The spy has to be in place before the event loop runs again, or the one signal could
        // pass unseen.
        QSignalSpy restored(h.window.sessions, &ChatSessionNavigator::sessionsRestoredChanged);
        if (publishAhead) {
            // The condition is tried again until the background read has something to publish. The
            // second half then requires that publishing has announced the restored sessions.
            QTRY_VERIFY(h.store().publishIndexIfRead() && !restored.isEmpty());
        } else {
            QVERIFY(restored.wait());
        }
        QVERIFY(h.window.sessions->sessionsRestored());
        QCOMPARE(h.nav().sessionsByAgent().value("main").size(), 2);
        QCOMPARE(h.window.sessions->selectedSessionId("main"), newer.id);
        QCOMPARE(h.window.sessions->chatMessages(), newer.messages);

        h.settleStartUp();
        // Counted only after start-up has settled: an index published ahead must not be announced
        // a second time when the event loop delivers the same read.
        QCOMPARE(restored.size(), 1);
    }

    // A long chat restored at start shows its newest rows: the timeline never
    // holds a row for every message of it, not even for a moment.
    void startupBuildsOnlyTheNewestRowsOfTheRestoredChat()
    {
        DashboardHarness h;
        QList<ChatMessage> messages;
        // Three times the tail limit, so that a timeline built from the full history would be
        // clearly too long. Even numbers are user turns and odd ones replies: 0 is a question, 1
        // its answer.
        for (int i = 0; i < 3 * SelectedChatTimeline::defaultHistoryTailLimit; ++i)
            messages.append(i % 2 ? DashboardHarness::reply(QString::number(i)) : DashboardHarness::user(QString::number(i)));
        DashboardHarness::seed({DashboardHarness::session("main", "Long", 1, messages)});

        h.makeWindow();
        h.vm().setTimings({200, 120, 10, 0.01});
        const ChatTimelineListModel *timeline = h.window.chatTimeline->model();
        // Keeps the highest row count seen. The final count alone would miss a timeline that was
        // filled with every message and trimmed afterwards, so the count is noted after each reset
        // and each insertion, the two ways the model can grow.
        int mostRows = 0;
        const auto noteRows = [&] { mostRows = std::max(mostRows, timeline->rowCount()); };
        connect(timeline, &QAbstractItemModel::modelReset, this, noteRows);
        connect(timeline, &QAbstractItemModel::rowsInserted, this, noteRows);
        h.settleStartUp();

        // The limit applies to the rows only. The chat itself keeps the whole history, which later
        // saves depend on.
        QCOMPARE(h.window.sessions->chatMessages(), messages);
        QCOMPARE(timeline->rowCount(), SelectedChatTimeline::defaultHistoryTailLimit);
        QCOMPARE(mostRows, SelectedChatTimeline::defaultHistoryTailLimit);
    }

    void switchingToAChatOnDiskShowsItOnceReadAndFlushesTheChatLeft()
    {
        DashboardHarness h;
        const ChatSession older = DashboardHarness::session("main", "Older", 1);
        const ChatSession newer = DashboardHarness::session("main", "Newer", 5);
        DashboardHarness::seed({older, newer});
        h.build();

        // This edit exists only in memory. The switch that follows has to write it, since nothing
        // else here asks for a save.
        const QList<ChatMessage> edited = withUserTurn(newer.messages, "one more");
        h.chat().setMessages("main", edited);
        h.window.sessions->switchSession(older.id);

        // No waiting here: the chat left must be on disk by the time switchSession() returns. The
        // chat entered is only marked as loading, and the page stays empty until its messages have
        // been read, instead of showing those of the previous chat.
        QCOMPARE(DashboardHarness::onDisk(newer.id)->messages, edited);
        QVERIFY(h.chat().loadingSessionIds().contains(older.id));
        QVERIFY(h.window.sessions->chatMessages().isEmpty());
        QTRY_COMPARE(h.window.sessions->chatMessages(), older.messages);
        QVERIFY(h.chat().loadingSessionIds().isEmpty());

        // Back to a chat the store has in memory: shown at once, nothing written.
        const QDateTime olderSaved = DashboardHarness::onDisk(older.id)->updatedAt;
        h.window.sessions->switchSession(newer.id);
        QCOMPARE(h.window.sessions->chatMessages(), edited);
        // The saved time is compared because a needless rewrite would leave the messages equal and
        // go unnoticed.
        QCOMPARE(DashboardHarness::onDisk(older.id)->updatedAt, olderSaved);
    }

    // A chat shown again must still be in the core's own transcript, or the
    // next turn would continue without its earlier turns.
    void aChatShownHasTheCoresTranscriptRebuiltAndItsIdRecorded()
    {
        DashboardHarness h;
        const ChatSession older = DashboardHarness::session("main", "Older", 1);
        const ChatSession newer = DashboardHarness::session("main", "Newer", 5);
        // A chat with a reply but no user turn, the case in which no transcript id is expected at
        // the end.
        const ChatSession silent = DashboardHarness::session("main", "No user turn", 3, {DashboardHarness::reply("only")});
        DashboardHarness::seed({older, newer, silent});
        h.build();
        // The id is recorded some time after the chat is shown, so it has to be awaited. Newer
        // gets one without any switch, because start-up opens it.
        QTRY_VERIFY(h.store().gatewaySessionId(newer.id));

        h.window.sessions->switchSession(older.id);
        QTRY_VERIFY(h.store().gatewaySessionId(older.id));
        // The transcript's file name is the recorded id, not the chat's own id. Dereferencing is
        // fine here because the wait above has established that the id exists.
        const QString transcript = HomeDirectory::orvaneDirectory() + QStringLiteral("/agents/main/sessions/")
                                   + *h.store().gatewaySessionId(older.id) + QStringLiteral(".jsonl");
        QFile file(transcript);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("hello"));

        h.window.sessions->switchSession(silent.id);
        QTRY_COMPARE(h.window.sessions->chatMessages(), silent.messages);
        // With no user turn to rebuild from, the chat is shown like any other but gets no
        // transcript id.
        QVERIFY(!h.store().gatewaySessionId(silent.id));
    }

    void switchingToAChatThatDoesNotExistShowsAnEmptyChat()
    {
        DashboardHarness h;
        const ChatSession only = DashboardHarness::session("main", "Only", 1);
        DashboardHarness::seed({only});
        h.build();
        QTRY_COMPARE(h.window.sessions->chatMessages(), only.messages);
        // Two kinds of missing chat: a null id, and a well-formed id that no stored chat has.
        h.window.sessions->switchSession(QUuid());
        h.window.sessions->switchSession(QUuid::createUuid());
        // A failed read must also clear its loading mark, or the page would wait for messages that
        // never come. The chat left keeps its messages on disk.
        QTRY_VERIFY(h.chat().loadingSessionIds().isEmpty());
        QVERIFY(h.window.sessions->chatMessages().isEmpty());
        QCOMPARE(DashboardHarness::onDisk(only.id)->messages, only.messages);
    }

    void switchingToTheActiveChatChangesNothing()
    {
        DashboardHarness h;
        const ChatSession only = DashboardHarness::session("main", "Only", 1);
        DashboardHarness::seed({only});
        h.build();
        h.nav().setUnreadSessionIds({only.id});
        // Left unsaved on purpose, so that the last check can tell whether the switch wrote
        // anything.
        h.chat().setMessages("main", withUserTurn(only.messages, "unsaved"));

        h.window.sessions->switchSession(only.id);
        // Selecting the open chat still counts as reading it, so its unread mark goes. It is not
        // left, however, so the flush that a real switch makes does not happen and the disk keeps
        // the seeded messages.
        QVERIFY(h.nav().unreadSessionIds().isEmpty());
        QCOMPARE(DashboardHarness::onDisk(only.id)->messages, only.messages);
    }

    // A chat whose history is still being read is never written: the live
    // list is empty or holds only what was added meanwhile.
    void aChatStillLoadingIsNeverSavedAndKeepsWhatWasAddedMeanwhile()
    {
        DashboardHarness h;
        const ChatSession active = DashboardHarness::session("main", "Active", 5);
        const ChatSession cold = DashboardHarness::session("main", "Cold", 1);
        DashboardHarness::seed({active, cold});
        h.build();

        h.window.sessions->switchSession(cold.id);
        QVERIFY(h.chat().loadingSessionIds().contains(cold.id));
        const ChatMessage sentMeanwhile = DashboardHarness::user("sent while loading");
        h.chat().setMessages("main", {sentMeanwhile});
        // Two ways to save are tried while the history is still unread: saving the changed
        // sessions directly and the flush before sleep. Either one would replace the stored
        // conversation with the single new message.
        h.window.sessions->persistence()->persistChangedSessions(h.chat().chatMessagesByAgent());
        h.window.sleepMonitor->willSleep();
        QCOMPARE(DashboardHarness::onDisk(cold.id)->messages, cold.messages);

        // The stored history comes first and the message added meanwhile after it, so the
        // conversation keeps its order. Only once this merged list is live may the chat be written
        // again.
        const QList<ChatMessage> merged = cold.messages + QList<ChatMessage>{sentMeanwhile};
        QTRY_VERIFY(h.chat().loadingSessionIds().isEmpty());
        QCOMPARE(h.window.sessions->chatMessages(), merged);
        QTRY_COMPARE(DashboardHarness::onDisk(cold.id)->messages, merged);
    }

    void aColdLoadFinishingAfterTheUserMovedOnShowsNothing()
    {
        DashboardHarness h;
        const ChatSession active = DashboardHarness::session("main", "Active", 5);
        const ChatSession cold = DashboardHarness::session("main", "Cold", 1);
        DashboardHarness::seed({active, cold});
        h.build();

        h.window.sessions->switchSession(cold.id);
        // The second switch comes before the event loop can deliver the first read, so that read
        // ends while another chat is open. Its result must neither replace the active chat's
        // messages nor be saved over anything.
        h.window.sessions->switchSession(active.id);
        QTRY_VERIFY(h.chat().loadingSessionIds().isEmpty());
        QCOMPARE(h.window.sessions->chatMessages(), active.messages);
        QCOMPARE(DashboardHarness::onDisk(cold.id)->messages, cold.messages);
    }

    void changedConversationsAreSavedWithoutRepliesThatHaveNoTextYet()
    {
        DashboardHarness h;
        // The default title matters: it marks the chat as not yet named, so saving is free to
        // derive a title from the conversation.
        const ChatSession chat = DashboardHarness::session("main", ChatSession::defaultTitle(), 1);
        DashboardHarness::seed({chat});
        h.build();

        const ChatMessage question = DashboardHarness::user("Plan the launch");
        const ChatMessage pending =
            DashboardHarness::message(ChatMessage::ChatRole::assistant, "", ChatMessage::TaskStatus::loading);
        // The question and the pending reply arrive in one update. Only the question may reach the
        // disk, since the reply has empty text and is still loading.
        h.chat().setMessages("main", chat.messages + QList<ChatMessage>{question, pending});
        QTRY_COMPARE(DashboardHarness::onDisk(chat.id)->messages, chat.messages + QList<ChatMessage>{question});
        // The title comes from the conversation's opening, "hello", and not from the latest
        // question.
        QCOMPARE(DashboardHarness::onDisk(chat.id)->title, QStringLiteral("hello"));
    }

    void aNewChatIsListedUntilLeftEmptyAndSavedOnceItHasAMessage()
    {
        DashboardHarness h;
        const ChatSession existing = DashboardHarness::session("main", "Existing", 1);
        DashboardHarness::seed({existing});
        h.build();

        // An empty new chat lives in memory only: it is selected and stands first in the list, but
        // has no file.
        const QUuid empty = h.window.sessions->createNewSession("main");
        QCOMPARE(h.window.sessions->selectedSessionId("main"), empty);
        QVERIFY(h.window.sessions->chatMessages().isEmpty());
        QCOMPARE(h.nav().sessionsByAgent().value("main").first().id, empty);
        QVERIFY(!DashboardHarness::onDisk(empty));

        // Leaving the chat without a message drops it from the list, which goes from two entries
        // back to one.
        h.window.sessions->switchSession(existing.id);
        QCOMPARE(h.nav().sessionsByAgent().value("main").size(), 1);

        const QUuid used = h.window.sessions->createNewSession("main");
        h.chat().setMessages("main", {DashboardHarness::user("A question that names this chat well")});
        h.window.sessions->switchSession(existing.id);
        // Read without waiting, because leaving a chat with messages writes it before the switch
        // returns.
        const auto saved = DashboardHarness::onDisk(used);
        QVERIFY(saved);
        // The title keeps the first 30 characters of the message, which ends inside "chat", and
        // adds an ellipsis.
        QCOMPARE(saved->title, QStringLiteral("A question that names this cha…"));
        QTRY_COMPARE(h.nav().sessionsByAgent().value("main").size(), 2);
    }

    void createNewSession_data()
    {
        QTest::addColumn<bool>("knownProject");
        QTest::newRow("known project") << true;
        QTest::newRow("unknown project") << false;
    }

    void createNewSession()
    {
        QFETCH(bool, knownProject);
        DashboardHarness h;
        h.build();
        // Attaching is what makes a project known, and as it is the only one, its id is the first
        // key of the map. The other row uses an id that was never registered.
        if (knownProject)
            h.window.projects->attach(h.home.filePath("code/site"), "main");
        const QString projectId = knownProject ? h.nav().projectsById().keys().first() : QStringLiteral("P-404");

        const QUuid id = h.window.sessions->createNewSession("writer", projectId);
        QCOMPARE(h.window.sessions->selectedAgentId(), QStringLiteral("writer"));
        // The requested project is remembered as active in both rows, even when the registry has
        // no such id.
        QCOMPARE(h.window.sessions->activeProjectIdByAgent("writer"), std::optional(projectId));
        const ChatSessionMetadata pending = h.window.sessions->pendingSessionMetadataByAgent().value("writer");
        QCOMPARE(pending.id, id);
        // The chat's own metadata carries the project only when it is known, so an unknown id is
        // not stored with the chat.
        QCOMPARE(pending.projectId.has_value(), knownProject);
    }

    void aFailedProjectRegistrySaveIsShownToTheUser()
    {
        DashboardHarness h;
        // A file where the registry's folder should be makes every save fail.
        h.home.writeFile(".local/share/Quorvax/ProjectRegistry", "not a folder");
        h.build();

        h.window.projects->attach(h.home.filePath("code/site"), "main");
        QVERIFY(h.vm().showError());
        QVERIFY(!h.vm().showSuccess());
        // The failed save does not undo the attach: the project stays usable in memory while the
        // error tells the user about it.
        QCOMPARE(h.nav().projectsById().size(), 1);
    }

    void aDeletedAgentLeavesNothingBehindAndTheWindowReturnsToMain()
    {
        DashboardHarness h;
        const ChatSession writerChat = DashboardHarness::session("writer", "Draft", 1);
        DashboardHarness::seed({writerChat});
        h.build();
        h.window.sessions->switchSession(writerChat.id, "writer");
        QTRY_COMPARE(h.window.sessions->chatMessages(), writerChat.messages);
        // Moves to another page first, so that the return to the Chat tab below is a real change.
        h.vm().selectTab(DashboardTab::Persona);

        h.window.sessions->removeDeletedAgentState("writer");
        QCOMPARE(h.window.sessions->selectedAgentId(), QStringLiteral("main"));
        QCOMPARE(h.vm().selectedTab(), DashboardTab::Chat);
        // The selection, the loaded messages and the listed sessions are held separately, and each
        // must lose its entry for the agent.
        QVERIFY(!h.window.sessions->selectedSessionId("writer"));
        QVERIFY(!h.chat().chatMessagesByAgent().contains("writer"));
        QVERIFY(!h.nav().sessionsByAgent().contains("writer"));
    }

    void removingAProjectDeletesItsChatsAndLeavesTheAgentOnAGeneralChat()
    {
        DashboardHarness h;
        const ChatSession general = DashboardHarness::session("main", "General", 1);
        DashboardHarness::seed({general});
        h.build();
        h.window.projects->attach(h.home.filePath("code/site"), "main");
        const QString projectId = h.nav().projectsById().keys().first();
        // Attaching a project also opens a new chat in it, so the selected id now belongs to the
        // project chat and no longer to General.
        const QUuid projectChat = h.window.sessions->selectedSessionId("main").value();
        // The chat needs a message before it can be saved at all; an empty new chat is never
        // written. The sleep flush then puts it on disk without switching away.
        h.chat().setMessages("main", {DashboardHarness::user("project work")});
        h.window.sleepMonitor->willSleep();
        QVERIFY(DashboardHarness::onDisk(projectChat));

        h.window.projects->remove(projectId, "main");
        QVERIFY(!DashboardHarness::onDisk(projectChat));
        QCOMPARE(h.window.sessions->selectedSessionId("main"), general.id);
        // Removal ends main's binding and deletes the project's chats, but the project itself
        // stays registered, so the count below remains 1.
        QVERIFY(h.nav().projectBindingsByAgent().value("main").isEmpty());
        QCOMPARE(h.nav().projectsById().size(), 1);

        // The registry on disk says the same after a restart.
        h.dashboard.reset();
        h.build();
        QCOMPARE(h.nav().projectsById().size(), 1);
        QVERIFY(h.nav().projectBindingsByAgent().value("main").isEmpty());
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the generated moc file must be included
// after it, or the program does not link.
QTEST_MAIN(tst_DashboardSessions)
#include "tst_DashboardSessions.moc"
