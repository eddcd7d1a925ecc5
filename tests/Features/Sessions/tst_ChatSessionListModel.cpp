/*
 * Checks how a chat store's index reaches the views: the store announces changes, the list model
 * turns them into row signals in display order, and the proxy filters and sorts those rows again.
 * Most cases save chats through the store and read titles or roles back from a model, while signal
 * spies show which kind of change was reported. Display order is pinned chats first, then the
 * latest date. Stores share their files through the home folder, so a second store can stand for
 * another writer, and a freshly made store delivers its first read later, through the event loop.
 */
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/ViewModels/ChatSessionListModel.h"
#include "Features/Sessions/ViewModels/ChatSessionListProxyModel.h"
#include "PendingEvents.h"
#include "SessionFixtures.h"
#include "TestHome.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace SessionFixtures;

namespace {

// The minute sets updatedAt, so a higher number means a later chat and a place nearer the top
// among chats with the same pin state.
ChatSession chat(const QString &agentId, const QString &title, int minute, bool pinned = false, bool archived = false)
{
    ChatSession result = session(agentId, title, minute);
    result.isPinned = pinned;
    result.isArchived = archived;
    return result;
}

// Takes the abstract base class so that the list model and the proxy can both be read with it.
// Rows are visited from the top, so the result shows the order as well as the content.
QStringList titles(const QAbstractItemModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row, 0).data(ChatSessionListModel::TitleRole).toString());
    return result;
}

// A store, its list model and a proxy over it, each model watched by a tester.
struct Fixture
{
    // Declaration order matters in this struct. The home exists before the store that works in it,
    // the store before the model that holds its pointer, and the models before their testers.
    // Destruction runs the other way round, so no member outlives what it points to.
    TestHome home;
    ChatSessionStore store;
    ChatSessionListModel model{&store};
    ChatSessionListProxyModel proxy;
    // The testers check the model contract on each change and report a breach as a test failure,
    // so a case can fail on a wrong signal even if its own comparisons hold.
    QAbstractItemModelTester modelTester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester proxyTester{&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest};

    // Runs after the members are built, so the proxy's tester is already watching when the source
    // model is attached.
    Fixture() { proxy.setSourceModel(&model); }
};

} // namespace

class tst_ChatSessionListModel : public QObject
{
    Q_OBJECT

private slots:
    // Rows stand in the order users see and follow the store with inserts at
    // their places, removals and in-place changes; an edit that moves a chat
    // is a layout change carrying persistent indexes along; never a reset.
    void rowsFollowTheStoreInDisplayOrderWithoutResets()
    {
        Fixture f;
        // The spies are made before the first save, so the counts below cover the whole life of
        // the rows.
        QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        QSignalSpy layouts(&f.model, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);

        ChatSession first = chat("main", "First", 1);
        ChatSession second = chat("writer", "Second", 2);
        const ChatSession third = chat("main", "Third", 3);
        // Saved as minutes 1, 3 and 2. The third save therefore has to land between the other two,
        // at row 1, instead of at an end.
        f.store.saveSession(first);
        f.store.saveSession(third);
        f.store.saveSession(second);
        QCOMPARE(inserted.size(), 3);
        // Argument 1 of rowsInserted is the first inserted row.
        QCOMPARE(inserted.at(2).at(1).toInt(), 1);
        QCOMPARE(titles(f.model), (QStringList{"Third", "Second", "First"}));
        // The id is found both in the form the store's coding writes and in the form QUuid prints.
        // Text that is no id gives -1.
        QCOMPARE(f.model.rowOf(ChatSessionCoding::uuidText(second.id)), 1);
        QCOMPARE(f.model.rowOf(second.id.toString()), 1);
        QCOMPARE(f.model.rowOf("not a uuid"), -1);

        first.title = QStringLiteral("Renamed");
        f.store.saveSession(first);
        // A new title does not affect the order, so one change is reported for row 2 alone, both
        // as first and as last row. The role list names the title but not the pin, which lets
        // views skip what did not change.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 2);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 2);
        const auto titleRoles = changed.at(0).at(2).value<QList<int>>();
        QVERIFY(titleRoles.contains(ChatSessionListModel::TitleRole));
        QVERIFY(!titleRoles.contains(ChatSessionListModel::IsPinnedRole));
        QCOMPARE(layouts.size(), 0);

        // A persistent index is updated by the model when rows move. It is taken at row 2 and must
        // follow the same chat to row 0 once pinning moves it.
        const QPersistentModelIndex held = f.model.index(2, 0);
        first.isPinned = true;
        f.store.saveSession(first);
        QCOMPARE(changed.size(), 2);
        // Pinning changes one role and the order, so it causes both a data change and a layout
        // change.
        QCOMPARE(changed.at(1).at(2).value<QList<int>>(), QList<int>{ChatSessionListModel::IsPinnedRole});
        QCOMPARE(layouts.size(), 1);
        QCOMPARE(titles(f.model), (QStringList{"Renamed", "Third", "Second"}));
        QCOMPARE(held.row(), 0);
        QCOMPARE(held.data(ChatSessionListModel::IsPinnedRole).toBool(), true);

        // Minute 9 puts this chat above the one at minute 3, but still below the pinned chat at
        // minute 1, since the pin counts before the date.
        second.updatedAt = at(9);
        f.store.saveSession(second);
        QCOMPARE(titles(f.model), (QStringList{"Renamed", "Second", "Third"}));
        QCOMPARE(layouts.size(), 2);

        // Saving an unchanged chat reports nothing.
        f.store.saveSession(second);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(layouts.size(), 2);

        f.store.deleteSession(third.id);
        QCOMPARE(removed.size(), 1);
        // Arguments 1 and 2 are the first and last removed row, so this is a removal of row 2
        // alone.
        QCOMPARE(removed.at(0).at(1).toInt(), 2);
        QCOMPARE(removed.at(0).at(2).toInt(), 2);
        QCOMPARE(titles(f.model), (QStringList{"Renamed", "Second"}));
        QCOMPARE(held.row(), 0);
        QCOMPARE(reset.size(), 0);
    }

    // A read of the index written by another store may bring chats at several
    // places, drop one and move another at once.
    void rereadIndexLandsInDisplayOrder()
    {
        Fixture f;
        ChatSession moved = chat("main", "A", 2);
        const ChatSession dropped = chat("main", "C", 4);
        f.store.saveSession(moved);
        f.store.saveSession(dropped);
        f.store.saveSession(chat("main", "E", 6));
        QCOMPARE(titles(f.model), (QStringList{"E", "C", "A"}));
        // The other store works from the files, so the three chats must be written before it
        // starts.
        f.store.waitForPendingWrites();
        {
            // The block ends this store's life before the first store reads the index again.
            ChatSessionStore other;
            other.saveSession(chat("main", "B", 3));
            other.saveSession(chat("main", "F", 7));
            other.saveSession(chat("main", "D", 5));
            moved.updatedAt = at(8);
            other.saveSession(moved);
            other.deleteSession(dropped.id);
        }
        QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);
        // The read lands later, so the titles are polled. By minute the result is A at 8, F at 7,
        // E at 6, D at 5 and B at 3, with C gone. A climbs from the bottom to the top in the same
        // step that adds three rows.
        f.store.loadIndex();
        QTRY_COMPARE(titles(f.model).join(","), QStringLiteral("A,F,E,D,B"));
        QCOMPARE(reset.size(), 0);
    }

    void rolesCarryTheIndexEntry()
    {
        Fixture f;
        ChatSession item = chat("writer", "Plan", 5, true, false);
        item.projectId = QStringLiteral("p1");
        f.store.saveSession(item);
        const QModelIndex row = f.model.index(0, 0);
        const QHash<int, QByteArray> names = f.model.roleNames();
        QCOMPARE(names.value(ChatSessionListModel::SessionIdRole), QByteArray("sessionId"));
        QCOMPARE(row.data(ChatSessionListModel::SessionIdRole).toString(), ChatSessionCoding::uuidText(item.id));
        QCOMPARE(row.data(ChatSessionListModel::AgentIdRole).toString(), QStringLiteral("writer"));
        QCOMPARE(row.data(ChatSessionListModel::UpdatedAtRole).toDateTime(), at(5));
        // The count comes from the messages the session fixture supplies, as this case adds none
        // itself.
        QCOMPARE(row.data(ChatSessionListModel::MessageCountRole).toLongLong(), qint64(2));
        QCOMPARE(row.data(ChatSessionListModel::ProjectIdRole).toString(), QStringLiteral("p1"));
        // A missing optional reads as empty text, never as an undefined value.
        QCOMPARE(row.data(ChatSessionListModel::ProjectRootRole), QVariant(QString()));
    }

    void indexLoadedFromDiskPopulatesTheModel()
    {
        // Fixture is not used here because the files have to be written before the store under
        // test is made.
        TestHome home;
        {
            ChatSessionStore writer;
            writer.saveSession(chat("main", "Kept", 1));
            writer.saveSession(chat("writer", "Other agent", 2));
        }
        ChatSessionStore store;
        ChatSessionListModel model(&store);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Made before the store's read landed, the model never waits for it: its rows come with the read.
        QCOMPARE(model.rowCount(), 0);
        // The spy can be made this late because the read is delivered by the event loop, which
        // does not run until wait(). The count right after must already be 2.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QVERIFY(inserted.wait());
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(titles(model).contains("Kept"));
        // A second model over the loaded store starts with the rows.
        ChatSessionListModel later(&store);
        QCOMPARE(later.rowCount(), 2);
    }

    // A synchronous reader may take the first read before the event loop
    // delivers it; the models waiting for it still hear of it, once.
    void firstReadReachesWaitingModels_data()
    {
        QTest::addColumn<bool>("readSynchronouslyFirst");
        QTest::addColumn<bool>("publishAhead");
        QTest::newRow("delivered by the event loop") << false << false;
        QTest::newRow("taken by a synchronous reader") << true << false;
        QTest::newRow("published ahead of the event loop") << false << true;
    }

    void firstReadReachesWaitingModels()
    {
        QFETCH(bool, readSynchronouslyFirst);
        QFETCH(bool, publishAhead);
        TestHome home;
        {
            ChatSessionStore writer;
            writer.saveSession(chat("main", "Kept", 1));
        }
        ChatSessionStore store;
        ChatSessionListModel model(&store);
        QSignalSpy announced(&store, &ChatSessionStore::indexChanged);
        if (readSynchronouslyFirst) {
            // index() returns the chat at once, yet the model still has no rows. Reading does not
            // itself announce anything, so the pending announcement must survive for the models.
            QCOMPARE(store.index().size(), 1);
            QVERIFY(store.isIndexLoaded());
            QCOMPARE(model.rowCount(), 0);
        }
        if (publishAhead) {
            // Returns false until the read is done, so it is tried repeatedly. Once it succeeds,
            // the announcement has already gone out.
            QTRY_VERIFY(store.publishIndexIfRead());
            QCOMPARE(announced.size(), 1);
        } else {
            QVERIFY(announced.wait());
        }
        QCOMPARE(titles(model), QStringList{"Kept"});
        // Gives a leftover delivery the chance to run. A second announcement from the event loop
        // would raise the count to 2.
        PendingEvents::runChains();
        QCOMPARE(announced.size(), 1);
        // It still returns true after the index was published, but without announcing again.
        QVERIFY(store.publishIndexIfRead());
        QCOMPARE(announced.size(), 1);
    }

    void proxyFiltersAndOrders_data()
    {
        QTest::addColumn<ChatSessionListFilter>("filter");
        QTest::addColumn<bool>("pinnedOnly");
        QTest::addColumn<QString>("agentId");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");

        const auto active = ChatSessionListFilter::Active;
        QTest::newRow("active: pinned first, then latest")
            << active << false << "" << "" << QStringList{"Pinned old", "Newest", "Plan trip", "Middle"};
        QTest::newRow("archived only") << ChatSessionListFilter::Archived << false << "" << ""
                                       << QStringList{"Archived plan"};
        QTest::newRow("all") << ChatSessionListFilter::All << false << "" << ""
                             << QStringList{"Pinned old", "Newest", "Archived plan", "Plan trip", "Middle"};
        QTest::newRow("pinned only") << active << true << "" << "" << QStringList{"Pinned old"};
        QTest::newRow("one agent") << active << false << "writer" << "" << QStringList{"Newest"};
        QTest::newRow("search ignores case and blanks") << active << false << "" << "  PLAN " << QStringList{"Plan trip"};
        QTest::newRow("search across archive") << ChatSessionListFilter::All << false << "" << "plan"
                                               << QStringList{"Archived plan", "Plan trip"};
        QTest::newRow("nothing matches") << active << false << "" << "zzz" << QStringList{};
        QTest::newRow("unknown agent") << active << false << "nobody" << "" << QStringList{};
    }
    void proxyFiltersAndOrders()
    {
        QFETCH(ChatSessionListFilter, filter);
        QFETCH(bool, pinnedOnly);
        QFETCH(QString, agentId);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Fixture f;
        f.store.saveSession(chat("main", "Middle", 3));
        f.store.saveSession(chat("main", "Pinned old", 1, true));
        f.store.saveSession(chat("main", "Plan trip", 5));
        f.store.saveSession(chat("main", "Archived plan", 7, false, true));
        f.store.saveSession(chat("writer", "Newest", 9));

        // Made after the saves, so it records count changes caused by the four setters and not by
        // the inserts.
        QSignalSpy counts(&f.proxy, &ChatSessionListProxyModel::countChanged);
        f.proxy.setFilter(filter);
        f.proxy.setPinnedOnly(pinnedOnly);
        f.proxy.setAgentId(agentId);
        f.proxy.setSearchText(search);
        QCOMPARE(titles(f.proxy), expected);
        QCOMPARE(f.proxy.count(), expected.size());
        // The proxy starts with the four unarchived chats. A result of four rows may therefore
        // come without a count signal, while any other size must have raised one.
        if (expected.size() != 4)
            QVERIFY(!counts.isEmpty());
    }

    void proxyFollowsEditsInTheStore()
    {
        Fixture f;
        ChatSession older = chat("main", "Older", 1);
        ChatSession newer = chat("main", "Newer", 2);
        f.store.saveSession(older);
        f.store.saveSession(newer);
        QCOMPARE(titles(f.proxy), (QStringList{"Newer", "Older"}));

        // Pinning takes the chat at minute 1 above the one at minute 2, so the proxy has to sort
        // again on a change in the source.
        older.isPinned = true;
        f.store.saveSession(older);
        QCOMPARE(titles(f.proxy), (QStringList{"Older", "Newer"}));
        QCOMPARE(f.proxy.rowOf(ChatSessionCoding::uuidText(newer.id)), 1);
        QCOMPARE(f.proxy.rowOf(QUuid::createUuid().toString()), -1);

        f.proxy.setSearchText(QStringLiteral("budget"));
        QCOMPARE(f.proxy.count(), 0);
        // The row was hidden by the search. A new title that matches, whatever its case, must
        // bring it in without the search being set again.
        newer.title = QStringLiteral("Budget");
        f.store.saveSession(newer);
        QCOMPARE(titles(f.proxy), QStringList{"Budget"});

        // The title still matches, but the proxy hides archived chats without a filter having been
        // set. A hidden chat has no proxy row, so rowOf() gives -1.
        newer.isArchived = true;
        f.store.saveSession(newer);
        QCOMPARE(f.proxy.count(), 0);
        QCOMPARE(f.proxy.rowOf(ChatSessionCoding::uuidText(newer.id)), -1);

        // Clearing the search brings back the pinned chat but not the archived one. Minute 8 is
        // later than minute 1, yet the new chat stands below the pin.
        f.proxy.setSearchText(QString());
        f.store.saveSession(chat("main", "Brand new", 8));
        QCOMPARE(titles(f.proxy), (QStringList{"Older", "Brand new"}));
        f.store.deleteSession(older.id);
        QCOMPARE(titles(f.proxy), QStringList{"Brand new"});
    }

    void equalKeysKeepTheStoreOrder()
    {
        Fixture f;
        // All three share minute 4 and none is pinned, so neither key decides. They must stay in
        // the order they were saved.
        f.store.saveSession(chat("main", "A", 4));
        f.store.saveSession(chat("main", "B", 4));
        f.store.saveSession(chat("main", "C", 4));
        QCOMPARE(titles(f.proxy), (QStringList{"A", "B", "C"}));
    }
};

// These models need no windows, so the run uses a core application, which still supplies the event
// loop the delayed reads depend on.
QTEST_GUILESS_MAIN(tst_ChatSessionListModel)
#include "tst_ChatSessionListModel.moc"
