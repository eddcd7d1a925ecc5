/*
 * Drives the sidebar's rename, pin, archive, delete, export and filter actions through a built
 * window and checks what they leave on disk and in the selection. A case that needs stored chats
 * writes them with seed() first and then calls build(), so the window starts with them. Actions
 * take the chat's id as text and go through sessionList(), and results are read back through
 * onDisk(), nav(), vm() and the navigator. Of two seeded chats the later one is open after
 * build(), which the archive and delete cases rely on.
 */
#include "DashboardHarness.h"

#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Sessions/Services/ChatSessionListActions.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Workspace/ProjectFolders.h"

#include <QFile>
#include <QSettings>

// The sidebar's actions on a chat row against the window's selection: what
// they write, which chat opens after, and the export.
class tst_ChatSessionListActions : public QObject
{
    Q_OBJECT

private slots:
    void renaming_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stored");
        // Spaces, newlines and tabs are cut from both ends, while the space inside the title
        // stays.
        QTest::newRow("trimmed") << " \n Launch plan \t" << "Launch plan";
        // A title with nothing left after trimming is refused, so the chat keeps the name it was
        // seeded with.
        QTest::newRow("blank") << "   " << "Original";
    }

    void renaming()
    {
        QFETCH(QString, title);
        QFETCH(QString, stored);
        DashboardHarness h;
        const ChatSession chat = DashboardHarness::session("main", "Original", 1);
        DashboardHarness::seed({chat});
        h.build();

        h.window.sessions->sessionList()->renameSession(chat.id.toString(), title);
        QCOMPARE(DashboardHarness::onDisk(chat.id)->title, stored);
    }

    void renamingAChatWithoutAFileDoesNothing()
    {
        DashboardHarness h;
        h.build();
        // A new chat has an id before it has a file. Renaming it must not be what creates that
        // file.
        const QUuid fresh = h.window.sessions->createNewSession("main");
        h.window.sessions->sessionList()->renameSession(fresh.toString(), "Named");
        QVERIFY(!DashboardHarness::onDisk(fresh));
    }

    void pinningTwiceRestoresTheChatAndKeepsItsDate()
    {
        DashboardHarness h;
        const ChatSession chat = DashboardHarness::session("main", "Chat", 1);
        DashboardHarness::seed({chat});
        h.build();

        // The call passes no target state, so the same call pins first and unpins the second time.
        h.window.sessions->sessionList()->togglePinSession(chat.id.toString());
        QVERIFY(DashboardHarness::onDisk(chat.id)->isPinned);
        QCOMPARE(h.nav().pinnedSessions().size(), 1);
        h.window.sessions->sessionList()->togglePinSession(chat.id.toString());
        QVERIFY(!DashboardHarness::onDisk(chat.id)->isPinned);
        // The list is ordered by updatedAt. If a toggle touched the date, an unpinned chat would
        // jump to the top instead of going back to its old place.
        QCOMPARE(DashboardHarness::onDisk(chat.id)->updatedAt, chat.updatedAt);
    }

    void archivingTheActiveChatMovesToTheNextAndUnarchivingOnlyTouchesArchivedChats()
    {
        DashboardHarness h;
        const ChatSession older = DashboardHarness::session("main", "Older", 1);
        const ChatSession newer = DashboardHarness::session("main", "Newer", 5);
        DashboardHarness::seed({older, newer});
        h.build();

        // The chat at minute 5 is the open one, so archiving it forces a switch to the chat at
        // minute 1.
        h.window.sessions->sessionList()->archiveSession(newer.id.toString());
        QVERIFY(DashboardHarness::onDisk(newer.id)->isArchived);
        QCOMPARE(h.window.sessions->selectedSessionId("main"), older.id);
        // The messages have to change together with the selected id, or the window would show the
        // archived chat's text under the older chat.
        QCOMPARE(h.window.sessions->chatMessages(), older.messages);
        QCOMPARE(h.nav().sessionsByAgent().value("main").size(), 1);

        // This chat was never archived, so the call has to leave its date as it was.
        h.window.sessions->sessionList()->unarchiveSession(older.id.toString());
        QCOMPARE(DashboardHarness::onDisk(older.id)->updatedAt, older.updatedAt);
        h.window.sessions->sessionList()->unarchiveSession(newer.id.toString());
        QVERIFY(!DashboardHarness::onDisk(newer.id)->isArchived);
        // Unarchiving brings the chat back without opening it, although it is the newer of the
        // two.
        QCOMPARE(h.window.sessions->selectedSessionId("main"), older.id);
    }

    void deleting_data()
    {
        QTest::addColumn<bool>("deleteActive");
        QTest::newRow("active chat") << true;
        QTest::newRow("other chat") << false;
    }

    void deleting()
    {
        QFETCH(bool, deleteActive);
        DashboardHarness h;
        const ChatSession older = DashboardHarness::session("main", "Older", 1);
        const ChatSession newer = DashboardHarness::session("main", "Newer", 5);
        DashboardHarness::seed({older, newer});
        h.build();

        // These refer to the locals above. With deleteActive false the target is the older chat
        // and the newer one stays open, so in both rows the selection must end on the kept chat.
        const ChatSession &target = deleteActive ? newer : older;
        const ChatSession &kept = deleteActive ? older : newer;
        // Messages queued in the composer go with their chat.
        PendingComposerQueue &queued = h.window.composer->draft()->pending();
        // Both chats get a queued message, so the check below can tell dropping one chat's queue
        // from clearing the whole queue.
        queued.enqueue(target.id, QStringLiteral("for the deleted chat"), {});
        queued.enqueue(kept.id, QStringLiteral("for the kept chat"), {});
        h.window.sessions->sessionList()->deleteSession(target.id.toString());
        QCOMPARE(queued.bySession().keys(), QList<QUuid>{kept.id});

        QVERIFY(!DashboardHarness::onDisk(target.id));
        QCOMPARE(h.window.sessions->selectedSessionId("main"), kept.id);
        QCOMPARE(h.window.sessions->chatMessages(), kept.messages);
        // The flag is expected where the deletion moved the window to another chat, and not where
        // the open chat stayed.
        QCOMPARE(h.window.sessions->consumeSuppressNextSessionSwitchBottomScroll(), deleteActive);
        QCOMPARE(h.nav().sessionsByAgent().value("main").size(), 1);
    }

    void deletingTheLastChatOfAProjectStartsAFreshOneThere()
    {
        DashboardHarness h;
        h.build();
        // Attaching a folder leaves a chat of the new project open for main, and the steps below
        // take their ids from that state.
        h.window.projects->attach(h.home.filePath("code/site"), "main");
        QCOMPARE(h.vm().successMessage(), QStringLiteral("main is now working in site"));
        const QString projectId = h.nav().projectsById().keys().first();
        const QUuid chat = h.window.sessions->selectedSessionId("main").value();
        // The message is set in memory, and the sleep notice further down is what gets the chat
        // onto disk. Without a file, the deletion would not be acting on a stored chat.
        h.chat().setMessages("main", {DashboardHarness::user("in the project")});
        h.window.sessions->switchSession(chat); // same chat: nothing happens
        h.window.sleepMonitor->willSleep();
        QVERIFY(DashboardHarness::onDisk(chat));

        h.window.sessions->sessionList()->deleteSession(chat.toString());
        const auto fresh = h.window.sessions->selectedSessionId("main");
        // A selection must exist before its id is compared, and a new id shows that the deleted
        // chat was not simply reopened.
        QVERIFY(fresh && *fresh != chat);
        QCOMPARE(h.window.sessions->activeProjectIdByAgent("main"), std::optional(projectId));
        QVERIFY(h.window.sessions->chatMessages().isEmpty());
        QVERIFY(!h.window.sessions->pendingSessionMetadataByAgent().contains("main"));
    }

    void exportWritesTheChatAsMarkdown()
    {
        DashboardHarness h;
        // Minute 30 becomes 09:30 in the exported dates. The reply without text covers a message
        // whose body is empty.
        ChatSession chat = DashboardHarness::session("main", "Plans/ideas", 30,
                                                     {DashboardHarness::user("Line one\nline two"),
                                                      DashboardHarness::reply("")});
        DashboardHarness::seed({chat});
        h.build();

        // A slash would split the file name into folders, so it becomes an underscore here, while
        // the heading in the export keeps it.
        QCOMPARE(h.window.sessions->sessionList()->exportFileName(chat.id.toString()), QStringLiteral("Plans_ideas.md"));
        const QString target = h.home.filePath("export.md");
        QVERIFY(h.window.sessions->sessionList()->exportSession(chat.id.toString(), target));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The two spaces after the created date are a Markdown line break, which keeps the two
        // dates on separate lines. The empty reply still gets its heading and closing rule.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("# Plans/ideas\n\n_Created: 2026-03-01T09:30:00Z_  \n_Updated: 2026-03-01T09:30:00Z_\n\n"
                                "---\n\n**User**:\n\nLine one\nline two\n\n---\n\n**Assistant**:\n\n\n\n---\n\n"));
        QVERIFY(!h.vm().showError());
    }

    void aFailedExportIsShownToTheUser()
    {
        DashboardHarness h;
        const ChatSession chat = DashboardHarness::session("main", "Chat", 1);
        DashboardHarness::seed({chat});
        h.build();

        // The parent folders do not exist, so the file cannot be opened for writing. The call
        // returns false and the error reaches the view model as well.
        QVERIFY(!h.window.sessions->sessionList()->exportSession(chat.id.toString(), h.home.filePath("missing/folder/chat.md")));
        QVERIFY(h.vm().showError());
        QVERIFY(!h.vm().errorMessage().isEmpty());
    }

    void listFilterIsRememberedOnlyWhenItChanges()
    {
        DashboardHarness h;
        h.build();
        // Settings outlive a single test, so an older value has to go before contains() can say
        // anything about the calls below.
        QSettings().remove(SessionNavigationState::sessionListFilterKey);
        // Active is already the filter in force, so setting it again stores nothing. Archived is a
        // change and is stored as text.
        h.window.sessions->sessionList()->setSessionListFilter(ChatSessionListFilter::Active);
        QVERIFY(!QSettings().contains(SessionNavigationState::sessionListFilterKey));
        h.window.sessions->sessionList()->setSessionListFilter(ChatSessionListFilter::Archived);
        QCOMPARE(QSettings().value(SessionNavigationState::sessionListFilterKey).toString(), QStringLiteral("archived"));
        // Removes the stored filter again so that it does not carry over into later runs.
        QSettings().remove(SessionNavigationState::sessionListFilterKey);
    }
};

QTEST_MAIN(tst_ChatSessionListActions)
#include "tst_ChatSessionListActions.moc"
