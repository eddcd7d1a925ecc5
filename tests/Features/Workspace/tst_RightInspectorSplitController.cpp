/*
 * Checks how wide the split lets the right sidebar be, how its handle drags, and which
 * finished-signals follow an update. Each test builds its own controller, and all but the last
 * give it a window width before the first update. Further updates carry the open flag, the
 * preferred width, its limits and two request counters. A request is made by raising a counter, so
 * an update repeated with the same counts makes no new request. Results are read from the width
 * getters and from signal spies, with waits where an animation has to run out.
 */
#include "Features/Workspace/Inspector/RightInspectorSplitController.h"

#include <QAbstractAnimation>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using Update = RightInspectorSplitController::Update;

// The split's width maths, its handle's drag and the request protocol with
// the main window, through the controller alone.
class tst_RightInspectorSplitController : public QObject
{
    Q_OBJECT

    static Update state(bool expanded, int expandRequests = 0, int collapseRequests = 0, double width = 280)
    {
        // 240 and 900 are the smallest and largest sidebar width. Every update here shares them,
        // so the expected widths depend on the window and the preferred width alone.
        return {expanded, width, 240, 900, expandRequests, collapseRequests};
    }

    // A controller in a window `bounds` wide whose first update applied `expanded` at once.
    static void start(RightInspectorSplitController &split, bool expanded, double bounds = 1400, double width = 280)
    {
        // The bounds go in before the update, so the preferred width is already measured against
        // the window when it is first applied.
        split.setBoundsWidth(bounds);
        split.apply(state(expanded, 0, 0, width));
    }

    static bool waitForRest(RightInspectorSplitController &split)
    {
        // Keeps the event loop turning, which the animations need to advance, and gives up with
        // false after two seconds.
        return QTest::qWaitFor([&split] { return !split.isAnimating(); }, 2000);
    }

    // A transition reports only when its animation ends: with none running,
    // no report is on its way.
    static bool hasRunningAnimation(const RightInspectorSplitController &split)
    {
        // The search covers the whole object tree below the controller, so an animation owned by a
        // child object is found too, but not one without a parent.
        const QList<QAbstractAnimation *> animations = split.findChildren<QAbstractAnimation *>();
        return std::any_of(animations.cbegin(), animations.cend(),
                           [](const QAbstractAnimation *animation) { return animation->state() == QAbstractAnimation::Running; });
    }

private Q_SLOTS:
    void resolvedWidths_data()
    {
        QTest::addColumn<double>("bounds");
        QTest::addColumn<double>("preferred");
        QTest::addColumn<double>("rail");
        QTest::addColumn<bool>("handle");

        // 719 - 480 leaves 239, one short of the minimum, so the sidebar gets no width at all,
        // while 720 leaves exactly 240. In the next two rows the room is 1100 - 480 = 620 and 1400
        // - 480 = 920, and of the latter the maximum allows 900.
        QTest::newRow("no room for the minimum beside the chat's 480") << 719.0 << 280.0 << 0.0 << false;
        QTest::newRow("just room for the minimum") << 720.0 << 280.0 << 240.0 << true;
        QTest::newRow("preference beyond the room") << 1100.0 << 1000.0 << 620.0 << true;
        QTest::newRow("preference beyond the maximum") << 1400.0 << 1000.0 << 900.0 << true;
        QTest::newRow("below the minimum is raised") << 1400.0 << 100.0 << 240.0 << true;
    }

    void resolvedWidths()
    {
        QFETCH(double, bounds);
        QFETCH(double, preferred);
        RightInspectorSplitController split;
        start(split, true, bounds, preferred);

        QTEST(split.railWidth(), "rail");
        QTEST(split.isHandleVisible(), "handle");
        // Lack of room hides the sidebar without closing it: even the row with 719 still counts as
        // expanded.
        QVERIFY(split.isSidebarExpanded());
    }

    void widerWindowBringsBackThePreferredWidth()
    {
        RightInspectorSplitController split;
        start(split, true, 719, 300);
        QCOMPARE(split.railWidth(), 0.0);
        // No new update is passed here: the 300 asked for while there was no room has to be
        // remembered by the controller.
        split.setBoundsWidth(1400);
        QCOMPARE(split.railWidth(), 300.0);
        QCOMPARE(split.sidebarContentWidth(), 300.0);
    }

    void drag()
    {
        RightInspectorSplitController split;
        start(split, true, 1400, 300);

        // dragBy takes the distance from where the drag began, not from the previous call, and
        // moving left widens. From 300, -50 gives 350, 2000 is held at the minimum 240, and -60
        // gives 360. Adding the steps up would end at 300 instead.
        split.beginDrag();
        split.dragBy(-50);
        QCOMPARE(split.railWidth(), 350.0);
        split.dragBy(2000);
        QCOMPARE(split.railWidth(), 240.0);
        split.dragBy(-60);
        split.endDrag();
        QCOMPARE(split.railWidth(), 360.0);

        // The dragged width stands until the caller passes it back.
        split.apply(state(true, 0, 0, 280));
        QCOMPARE(split.railWidth(), 360.0);
        // Getting 360 back ends the hold of the dragged width, so the different width in the next
        // update counts again. That change is polled for, as it need not be complete when apply
        // returns.
        split.apply(state(true, 0, 0, 360));
        split.apply(state(true, 0, 0, 400));
        QTRY_COMPARE(split.railWidth(), 400.0);
    }

    void dragWhileClosedDoesNothing()
    {
        RightInspectorSplitController split;
        start(split, false);
        QVERIFY(!split.isHandleVisible());
        // Without a visible handle these calls must have no effect; a drag that did count would
        // open the sidebar by 100.
        split.beginDrag();
        split.dragBy(-100);
        split.endDrag();
        QCOMPARE(split.railWidth(), 0.0);
    }

    void bothRequestsInOneUpdateOpen()
    {
        RightInspectorSplitController split;
        start(split, false);
        QSignalSpy expanded(&split, &RightInspectorSplitController::sidebarExpandFinished);
        QSignalSpy collapsed(&split, &RightInspectorSplitController::sidebarCollapseFinished);

        // Both counters rise from 0 to 1 in one update. The expand request wins over the collapse
        // request and over the open flag, which is still false.
        split.apply(state(false, 1, 1));
        QVERIFY(split.isAnimating());
        QVERIFY(expanded.wait());
        QCOMPARE(split.railWidth(), 280.0);
        QVERIFY(split.isHandleVisible());
        // The collapse request was used up; the caller's next update changes nothing.
        split.apply(state(true, 1, 1));
        QCOMPARE(collapsed.size(), 0);
        QCOMPARE(split.railWidth(), 280.0);
    }

    void collapseDuringAnOpeningWhileCallerSaysOpen()
    {
        RightInspectorSplitController split;
        start(split, false);
        QSignalSpy expanded(&split, &RightInspectorSplitController::sidebarExpandFinished);
        QSignalSpy collapsed(&split, &RightInspectorSplitController::sidebarCollapseFinished);
        split.apply(state(false, 1, 0));
        // Waits until some width shows, so that the collapse below interrupts an opening that has
        // really begun to move.
        QTRY_VERIFY(split.railWidth() > 0);

        // The flag says open while the collapse counter rises. The request wins and turns the
        // running opening into a closing at once, with the content frozen until that closing ends.
        split.apply(state(true, 1, 1));
        QVERIFY(split.isSidebarContentFrozen());
        // Later updates disturb neither the closing nor the frozen content.
        split.apply(state(true, 1, 1, 320));
        QVERIFY(split.isAnimating());
        QVERIFY(split.isSidebarContentFrozen());
        QVERIFY(collapsed.wait());
        QCOMPARE(split.railWidth(), 0.0);
        QVERIFY(!split.isSidebarContentFrozen());
        QVERIFY(!split.isHandleVisible());
        // The interrupted opening must not report itself as finished.
        QCOMPARE(expanded.size(), 0);
    }

    void collapseDuringAnOpeningWhileCallerSaysClosed()
    {
        RightInspectorSplitController split;
        start(split, false);
        QSignalSpy expanded(&split, &RightInspectorSplitController::sidebarExpandFinished);
        QSignalSpy collapsed(&split, &RightInspectorSplitController::sidebarCollapseFinished);
        split.apply(state(false, 1, 0));

        // The same counters as in the test above, but with the open flag still false: now the
        // collapse does not interrupt, and the opening runs to its end and reports.
        split.apply(state(false, 1, 1));
        QVERIFY(expanded.wait());
        QCOMPARE(split.railWidth(), 280.0);
        QCOMPARE(collapsed.size(), 0);

        // No counter changes here, yet the closing starts: the request put off above is still due,
        // and the first update after the opening carries it out. A collapse that arrives in the
        // same update as its expand request is dropped instead.
        split.apply(state(false, 1, 1));
        QVERIFY(collapsed.wait());
        QCOMPARE(split.railWidth(), 0.0);
        QCOMPARE(expanded.size(), 1);
    }

    void plainClosingEndedByALaterUpdate()
    {
        RightInspectorSplitController split;
        start(split, true);
        QSignalSpy collapsed(&split, &RightInspectorSplitController::sidebarCollapseFinished);

        // The flag alone, without a collapse request, starts an animated closing. The repeated
        // update then ends it at width 0 on the spot, and since no request was made, no signal is
        // owed.
        split.apply(state(false));
        QVERIFY(split.isAnimating());
        split.apply(state(false));
        QVERIFY(!split.isAnimating());
        QCOMPARE(split.railWidth(), 0.0);
        QVERIFY(!hasRunningAnimation(split));
        QCOMPARE(collapsed.size(), 0);
    }

    void supersededCompletionNeverReports()
    {
        RightInspectorSplitController split;
        start(split, false);
        QSignalSpy expanded(&split, &RightInspectorSplitController::sidebarExpandFinished);
        split.apply(state(false, 1, 0));
        // Beginning a drag takes over from the opening that has just started. Waiting for rest and
        // looking for running animations make sure that the count of 0 below is not merely read
        // too early.
        split.beginDrag();
        split.endDrag();

        QVERIFY(waitForRest(split));
        QVERIFY(!hasRunningAnimation(split));
        QCOMPARE(expanded.size(), 0);
    }

    // The mended case: a detail column that settles while the requested
    // opening runs must not cut the opening short.
    void agreeingUpdateLetsARequestedOpeningReport()
    {
        RightInspectorSplitController split;
        start(split, false);
        QSignalSpy expanded(&split, &RightInspectorSplitController::sidebarExpandFinished);
        // While the sidebar is closed, a width from the coordinator must not open it. The second
        // update below then agrees with the opening under way (open, same counter, 760), so it
        // must leave the completion signal intact.
        split.sidebarWidthCoordinator().animateSidebarWidth(760);
        QCOMPARE(split.railWidth(), 0.0);
        split.apply(state(false, 1, 0));
        split.apply(state(true, 1, 0, 760));
        QVERIFY(expanded.wait());
        QCOMPARE(split.railWidth(), 760.0);
    }

    void coordinatorAnimatesAnOpenSidebar()
    {
        RightInspectorSplitController split;
        start(split, true);
        split.sidebarWidthCoordinator().animateSidebarWidth(760);
        QVERIFY(split.isAnimating());
        // The content gets its final width right away, while the rail is still on its way from 280
        // to 760.
        QCOMPARE(split.sidebarContentWidth(), 760.0);
        QVERIFY(waitForRest(split));
        QCOMPARE(split.railWidth(), 760.0);
    }

    void withoutBoundsAnimationsApplyAtOnce()
    {
        RightInspectorSplitController split;
        split.apply(state(false));
        // The spy is attached after the first update, so the one signal belongs to the expand
        // request. It is counted without a wait: with no window width set, the opening is complete
        // before apply returns.
        QSignalSpy expanded(&split, &RightInspectorSplitController::sidebarExpandFinished);
        split.apply(state(false, 1, 0, 300));
        QCOMPARE(expanded.size(), 1);
        QCOMPARE(split.railWidth(), 300.0);
    }
};

QTEST_GUILESS_MAIN(tst_RightInspectorSplitController)
#include "tst_RightInspectorSplitController.moc"
