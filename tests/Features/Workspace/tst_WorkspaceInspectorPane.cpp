/*
 * Drives the inspector pane's view model and checks which detail it shows, which widths it asks
 * for and where closing a preview leads. A normal change has two halves: the sidebar width is
 * requested at once, and a delayed step later commits the mode and reports its width. The fixture
 * holds that step back until the test calls settle, so the state between the halves can be
 * examined. File requests arrive over a bus, which also keeps a request for a pane that appears
 * later. The first tests cover the plain height and width arithmetic of the content split.
 */
#include "Features/Workspace/Inspector/InspectorBus.h"
#include "Features/Workspace/Inspector/WorkspaceInspectorContentSplit.h"
#include "Features/Workspace/Inspector/WorkspaceInspectorPaneViewModel.h"

#include <QSet>
#include <QSignalBlocker>
#include <QTest>

#include <memory>

// Both types are columns of the test tables below, which store their values through Qt's meta-type
// system. The macro has to stand at global scope, hence its place before the unnamed namespace.
Q_DECLARE_METATYPE(WorkspaceDetailMode)
Q_DECLARE_METATYPE(PreviewDismissal)

namespace {

// Whether a path exists is answered by the fixture's set and not by the disk, so these need not be
// real.
const QString rootPath = QStringLiteral("/home/me/workspace");
const QString notes = QStringLiteral("/home/me/workspace/notes.md");
const QString plan = QStringLiteral("/home/me/workspace/plan.md");

// The pane with what it asks of its host recorded; the settle steps run
// only when the test says so.
struct PaneFixture
{
    InspectorBus bus;
    QList<std::function<void()>> pendingSettles;
    QList<double> reportedWidths;
    QList<double> sidebarWidths;
    int closedInspector = 0;
    QSet<QString> existing{notes, plan, rootPath};
    // Declared last, so it is destroyed first, while the bus and the lists that its callbacks
    // write to are still there.
    std::unique_ptr<WorkspaceInspectorPaneViewModel> pane;

    PaneFixture()
    {
        WorkspaceInspectorPaneOperations operations;
        // The callbacks hold a pointer to the fixture, so it has to stay at the address where it
        // was built.
        operations.detailWidthChanged = [this](double width) { reportedWidths.append(width); };
        operations.animateSidebarWidth = [this](double width) { sidebarWidths.append(width); };
        operations.closeInspector = [this] { ++closedInspector; };
        operations.exists = [this](const QString &path) { return existing.contains(path); };
        // The delay is ignored and the step is stored. This puts the order of events in the test's
        // hands and spares it real waiting.
        operations.after = [this](std::chrono::milliseconds, std::function<void()> action) {
            pendingSettles.append(std::move(action));
        };
        pane = std::make_unique<WorkspaceInspectorPaneViewModel>(std::move(operations), &bus);
        pane->setRoot({QStringLiteral("Workspace"), rootPath, false});
        // Widths recorded while the first root was set are dropped, so the tests can compare whole
        // lists and not just the last entry.
        reportedWidths.clear();
        sidebarWidths.clear();
    }

    void settle()
    {
        // The list is emptied before the steps run, because a step may ask for another delay and
        // would then append to the list being walked. Such a new step waits for the next call.
        const auto settles = std::exchange(pendingSettles, {});
        for (const auto &step : settles)
            step();
    }

    // The pane handles the request before post returns, so tests can check its state directly
    // after this call.
    void request(const QString &path, bool collapseOnClose) { bus.post({path, collapseOnClose}); }
};

} // namespace

// The inspector pane's detail area: its modes, the widths it asks for and
// reports, and the file-open requests of the main window.
class tst_WorkspaceInspectorPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listHeightUnderAPreview_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("listHeight");
        // The 204 for a height of 600 is 34 percent. The same share of 300 would be 102, which is
        // raised to 150, and of 1000 it would be 340, which is cut to 300.
        QTest::newRow("short pane keeps 150") << 300.0 << 150.0;
        QTest::newRow("a third of the pane") << 600.0 << 204.0;
        QTest::newRow("tall pane stops at 300") << 1000.0 << 300.0;
    }

    void listHeightUnderAPreview()
    {
        QFETCH(double, height);
        QTEST(WorkspaceInspectorContentSplit::listHeightUnderPreview(height), "listHeight");
    }

    void sideBySide_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("detailColumn");
        QTest::addColumn<WorkspaceInspectorContentSplit>("split");
        // The list keeps its 280 of the 500, which leaves 220 and not the 480 wished for; the last
        // number is one less than that. A width of 200 goes to the list entirely. Without a detail
        // column the total shrinks to 280 instead of filling the 500.
        QTest::newRow("list and tree") << 500.0 << 480.0 << WorkspaceInspectorContentSplit{500, 280, 220, 219};
        QTest::newRow("no room for the tree") << 200.0 << 480.0 << WorkspaceInspectorContentSplit{200, 200, 0, 0};
        QTest::newRow("list alone at the trailing edge") << 500.0 << 0.0 << WorkspaceInspectorContentSplit{280, 280, 0, 0};
    }

    void sideBySide()
    {
        QFETCH(double, width);
        QFETCH(double, detailColumn);
        QTEST(WorkspaceInspectorContentSplit::forWidth(width, 280, detailColumn), "split");
    }

    void onlyTheLastOfTwoQuickRequestsSettles()
    {
        PaneFixture f;
        f.pane->requestWorkspaceDetail(WorkspaceDetailMode::projectTree());
        f.pane->requestWorkspaceDetail(WorkspaceDetailMode::filePreview(notes));
        QCOMPARE(f.pane->renderedDetailMode(), WorkspaceDetailMode::filePreview(notes));
        // 760 is the list's 280 plus the detail column's 480. Both requests ask for it at once,
        // before anything has settled.
        QCOMPARE(f.sidebarWidths, (QList<double>{760, 760}));

        // What either request left waiting runs now, but just the later one may commit: the
        // preview stays, and 480 is reported a single time.
        f.settle();
        QCOMPARE(f.pane->detailMode(), WorkspaceDetailMode::filePreview(notes));
        QCOMPARE(f.reportedWidths, QList<double>{480});
    }

    void projectFilesOnAndOffWithinTheSettle()
    {
        PaneFixture f;
        f.pane->setSearchText(QStringLiteral("read"));
        // Both toggles happen before any step has run, so the second one has to undo a change that
        // is not yet committed.
        f.pane->toggleWorkspaceProjectFiles();
        QVERIFY(f.pane->isProjectFilesVisible());
        f.pane->toggleWorkspaceProjectFiles();
        // The tree stays drawn while the sidebar narrows.
        QCOMPARE(f.pane->renderedDetailMode(), WorkspaceDetailMode::projectTree());
        QCOMPARE(f.pane->visualDetailWidth(), 480.0);

        f.settle();
        QCOMPARE(f.pane->detailMode(), WorkspaceDetailMode::none());
        QCOMPARE(f.pane->targetDetailMode(), WorkspaceDetailMode::none());
        QCOMPARE(f.pane->renderedDetailMode(), WorkspaceDetailMode::none());
        QCOMPARE(f.pane->visualDetailWidth(), 0.0);
        QVERIFY(f.pane->searchText().isEmpty());
        // The opening was overtaken before it settled, so its 480 is never reported, just the 0 of
        // the closing.
        QCOMPARE(f.reportedWidths, QList<double>{0});
        QCOMPARE(f.sidebarWidths.last(), 280.0);
    }

    void closingReturnsWhereThePreviewCameFrom_data()
    {
        QTest::addColumn<bool>("fromTree");
        QTest::addColumn<WorkspaceDetailMode>("after");
        QTest::newRow("opened from the tree") << true << WorkspaceDetailMode::projectTree();
        QTest::newRow("opened from the list") << false << WorkspaceDetailMode::none();
    }

    void closingReturnsWhereThePreviewCameFrom()
    {
        QFETCH(bool, fromTree);
        PaneFixture f;
        // The tree is settled before the file opens, so the preview replaces a committed tree and
        // closing has a place to return to.
        if (fromTree) {
            f.pane->toggleWorkspaceProjectFiles();
            f.settle();
        }
        f.pane->openWorkspaceFile(notes, false, PreviewDismissal::FileList);
        f.settle();
        QVERIFY(f.pane->showsHeader());

        f.pane->closeWorkspacePreview();
        f.settle();
        QTEST(f.pane->detailMode(), "after");
        QTEST(f.pane->renderedDetailMode(), "after");
        QVERIFY(f.pane->editingFilePath().isEmpty());
        // A preview with the FileList dismissal leaves the inspector open, whichever place it came
        // from.
        QCOMPARE(f.closedInspector, 0);
    }

    void requestDismissal_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("collapseOnClose");
        QTest::addColumn<PreviewDismissal>("dismissal");

        // With no preview open, or one opened from the list, the request's own flag decides: true
        // collapses the inspector on close, false returns to the list. After an earlier request
        // the flag is ignored and that request's dismissal is kept, as the last two rows show with
        // flags that say the opposite.
        QTest::newRow("closed inspector, no preview") << QString() << true << PreviewDismissal::CollapseInspector;
        QTest::newRow("open inspector, no preview") << QString() << false << PreviewDismissal::FileList;
        QTest::newRow("list shown under a preview") << "list" << true << PreviewDismissal::CollapseInspector;
        QTest::newRow("chained after a request that collapses")
            << "collapsingRequest" << false << PreviewDismissal::CollapseInspector;
        QTest::newRow("chained after a request that returns to the list")
            << "listRequest" << true << PreviewDismissal::FileList;
    }

    void requestDismissal()
    {
        QFETCH(QString, before);
        QFETCH(bool, collapseOnClose);
        PaneFixture f;
        if (before == u"list")
            f.pane->openWorkspaceFile(notes, false, PreviewDismissal::FileList);
        else if (before == u"collapsingRequest")
            f.request(notes, true);
        else if (before == u"listRequest")
            f.request(notes, false);
        f.settle();

        f.request(plan, collapseOnClose);
        // Read before the second request settles: the dismissal is decided when the request
        // arrives.
        QTEST(f.pane->previewDismissal(), "dismissal");
        QCOMPARE(f.pane->renderedDetailMode(), WorkspaceDetailMode::filePreview(plan));
        // The header is hidden in every row, including those whose dismissal is FileList.
        QVERIFY(!f.pane->showsHeader());
        // A request that the pane has taken must leave the slot, or a pane appearing later would
        // open the file again.
        QVERIFY(!f.bus.hasPendingRequest());
    }

    void twoLinksFromAClosedInspectorCloseItAgain()
    {
        PaneFixture f;
        f.request(notes, true);
        f.settle();
        // The flag is false this time, yet the dismissal of the first request carries over to this
        // preview.
        f.request(plan, false);
        f.settle();

        // No settle step is run after this call. A close that collapses the inspector clears the
        // detail and reports width 0 immediately.
        f.pane->closeWorkspacePreview();
        QCOMPARE(f.closedInspector, 1);
        QCOMPARE(f.pane->renderedDetailMode(), WorkspaceDetailMode::none());
        QCOMPARE(f.pane->visualDetailWidth(), 0.0);
        QCOMPARE(f.reportedWidths.last(), 0.0);
    }

    void showInFilesMakesACloseReturnToTheList()
    {
        PaneFixture f;
        f.request(notes, true);
        f.settle();
        // Asking for the tree beside the preview changes where a close leads: the request was to
        // collapse the inspector, but from here on closing leaves it open.
        f.pane->showInFiles();
        QVERIFY(f.pane->isTreeVisibleWithPreview());
        QCOMPARE(f.pane->treeRevealToken(), 1);

        f.pane->closeWorkspacePreview();
        f.settle();
        QCOMPARE(f.closedInspector, 0);
        // The tree shown beside the preview does not survive the close; the pane ends with the
        // list alone.
        QCOMPARE(f.pane->detailMode(), WorkspaceDetailMode::none());
    }

    void requestsThatCannotOpen()
    {
        PaneFixture f;
        // This path is not in the fixture's set. The request has to be dropped before any width
        // change starts, so no settle step may be waiting.
        f.request(QStringLiteral("/home/me/workspace/gone.md"), true);
        QCOMPARE(f.pane->renderedDetailMode(), WorkspaceDetailMode::none());
        QVERIFY(f.pendingSettles.isEmpty());
        QVERIFY(f.pane->isUnderRoot(notes));
        QVERIFY(!f.pane->isUnderRoot(QStringLiteral("/tmp/notes.md")));
    }

    void aPaneComingOnScreenTakesTheWaitingRequestOnce()
    {
        PaneFixture f;
        // Posted while no pane listened: only the slot holds it.
        {
            // Blocking the signals keeps the pane from hearing the post, while the bus still
            // stores the request. The blocker ends with this scope, before the pane appears.
            const QSignalBlocker unheard(&f.bus);
            f.bus.post({notes, true});
        }
        f.pane->paneAppeared();
        QCOMPARE(f.pane->renderedDetailMode(), WorkspaceDetailMode::filePreview(notes));
        QCOMPARE(f.pane->previewDismissal(), PreviewDismissal::CollapseInspector);
        QVERIFY(!f.bus.hasPendingRequest());

        // Appearing a second time must not open the file again, which would leave a second settle
        // step behind.
        f.pane->paneAppeared();
        QCOMPARE(f.pendingSettles.size(), 1);
        // No settle step runs in this test, so both widths were reported by the two paneAppeared
        // calls themselves.
        QCOMPARE(f.reportedWidths, (QList<double>{0, 480}));
    }

    void aNewRootLeavesEverythingAtOnce()
    {
        PaneFixture f;
        f.pane->toggleWorkspaceProjectFiles();
        f.settle();
        f.pane->openWorkspaceFile(notes, false, PreviewDismissal::FileList);
        f.settle();
        // The widths of the setup are dropped, so the lists below hold just what the change of
        // root causes.
        f.reportedWidths.clear();
        f.sidebarWidths.clear();

        // Nothing is settled afterwards: a new root commits the empty detail within the call.
        f.pane->setRoot({QStringLiteral("Project"), QStringLiteral("/home/me/project"), true});
        QCOMPARE(f.pane->detailMode(), WorkspaceDetailMode::none());
        QCOMPARE(f.pane->renderedDetailMode(), WorkspaceDetailMode::none());
        QVERIFY(!f.pane->isProjectFilesVisible());
        QVERIFY(f.pane->editingFilePath().isEmpty());
        QCOMPARE(f.pane->visualDetailWidth(), 0.0);
        QCOMPARE(f.pane->committedDetailWidth(), 0.0);
        QCOMPARE(f.reportedWidths, QList<double>{0});
        // The sidebar goes back to the list's width instead of keeping an empty band.
        QCOMPARE(f.sidebarWidths, QList<double>{280});
    }

    // An immediate clear cancels a width change started just before it, which
    // would otherwise settle afterwards and bring the old preview back.
    void anImmediateClearCancelsTheChangeStartedBefore_data()
    {
        QTest::addColumn<bool>("byRootChange");
        QTest::newRow("change of root") << true;
        QTest::newRow("closing a preview that collapses the inspector") << false;
    }

    void anImmediateClearCancelsTheChangeStartedBefore()
    {
        QFETCH(bool, byRootChange);
        PaneFixture f;
        // Deliberately left unsettled, so that its delayed step is still waiting when the clear
        // below happens.
        f.request(notes, true);
        if (byRootChange)
            f.pane->setRoot({QStringLiteral("Project"), QStringLiteral("/home/me/project"), true});
        else
            f.pane->closeWorkspacePreview();

        // Runs the step of the request that has been cancelled. It must do nothing; if it still
        // committed, the preview of the notes would return and 480 would follow the 0 in the
        // reported widths.
        f.settle();
        QCOMPARE(f.pane->detailMode(), WorkspaceDetailMode::none());
        QCOMPARE(f.pane->renderedDetailMode(), WorkspaceDetailMode::none());
        QCOMPARE(f.pane->visualDetailWidth(), 0.0);
        QCOMPARE(f.reportedWidths, QList<double>{0});
    }
};

QTEST_GUILESS_MAIN(tst_WorkspaceInspectorPane)
#include "tst_WorkspaceInspectorPane.moc"
