/*
 * Exercises InspectorColumnState alone, without a dashboard or a split view. The column does not
 * move anything itself: it raises a request id to ask for an expand or a collapse and waits for
 * expandFinished() or collapseFinished(). Those reports can come late or for a move that was given
 * up, so the rows play steps in awkward orders and compare the flags, counters and widths left at
 * the end. A second table covers file requests, where the column also has to hand each request to
 * a posting function passed in by the caller.
 */
#include "Features/Dashboard/Window/InspectorColumnState.h"

#include <QSignalSpy>
#include <QTest>

// The inspector column's open/close machine, driven by sequences of the
// operations the title bar, the pane and the split view's callbacks send.
class tst_InspectorColumnState : public QObject
{
    Q_OBJECT

private:
    // Plays the named steps in order on one column, so a table row can hold a whole sequence as
    // text.
    static void run(InspectorColumnState &column, const QStringList &steps)
    {
        for (const QString &step : steps) {
            if (step == u"reveal")
                column.reveal();
            else if (step == u"hide")
                column.hide(true);
            else if (step == u"hideKeepingEditor")
                column.hide(false);
            else if (step == u"toggle")
                column.toggle();
            else if (step == u"expandDone")
                column.expandFinished();
            else if (step == u"collapseDone")
                column.collapseFinished();
            else if (step == u"editor420")
                column.setDetailWidth(420);
            else if (step == u"offChat")
                column.setChatPageShowing(false);
            else if (step == u"onChat")
                column.setChatPageShowing(true);
            else
                QFAIL(qPrintable(QStringLiteral("unknown step %1").arg(step)));
        }
    }

private Q_SLOTS:
    // settledOpen turns true when an expand finishes and stays so until a collapse finishes, even
    // while closing. The two request columns are running totals, so an ignored step shows as a
    // number that did not grow.
    void transitions_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("settledOpen");
        QTest::addColumn<bool>("opening");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<int>("expandRequests");
        QTest::addColumn<int>("collapseRequests");
        QTest::addColumn<double>("detailWidth");
        QTest::addColumn<bool>("isExpanded");
        QTest::addColumn<double>("columnWidth");

        QTest::newRow("starts closed") << QStringList{} << false << false << false << 0 << 0 << 0.0 << false << 280.0;
        QTest::newRow("open settles") << QStringList{"reveal", "expandDone"} << true << false << false << 1 << 0 << 0.0
                                      << true << 280.0;
        QTest::newRow("opening twice sends one request")
            << QStringList{"reveal", "reveal"} << false << true << false << 1 << 0 << 0.0 << false << 280.0;
        QTest::newRow("toggle while opening does nothing")
            << QStringList{"reveal", "toggle"} << false << true << false << 1 << 0 << 0.0 << false << 280.0;
        // The close overtakes the opening. The expand report that arrives afterwards belongs to
        // the abandoned move and must not settle the column open.
        QTest::newRow("close while opening ignores the late expand")
            << QStringList{"reveal", "hide", "expandDone"} << false << false << true << 1 << 1 << 0.0 << false << 280.0;
        // The column never settled, so it may open again at once with a second expand request. The
        // late collapse report then must not cancel the new opening.
        QTest::newRow("reopen a column that never opened, late collapse ignored")
            << QStringList{"reveal", "hide", "reveal", "collapseDone"} << false << true << false << 2 << 1 << 0.0 << false
            << 280.0;
        // Unlike the row before, this column had settled open, so reveal and toggle are both
        // ignored until the collapse is reported. The totals stay at one each.
        QTest::newRow("a fully open column cannot reopen while closing")
            << QStringList{"reveal", "expandDone", "hide", "reveal", "toggle"} << true << false << true << 1 << 1 << 0.0
            << true << 280.0;
        QTest::newRow("a second close while closing sends no request")
            << QStringList{"reveal", "expandDone", "hide", "hide"} << true << false << true << 1 << 1 << 0.0 << true
            << 280.0;
        // The editor is added to the base width: 280 + 420 = 700.
        QTest::newRow("the editor widens the column")
            << QStringList{"reveal", "expandDone", "editor420"} << true << false << false << 1 << 0 << 420.0 << true
            << 700.0;
        QTest::newRow("a finished close drops the editor")
            << QStringList{"reveal", "expandDone", "editor420", "hide", "collapseDone"} << false << false << false << 1
            << 1 << 0.0 << false << 280.0;
        // The column is no longer settled open, yet isExpanded stays true and the width 700,
        // because an editor width of 420 is still set.
        QTest::newRow("a close without reset keeps the editor open")
            << QStringList{"reveal", "expandDone", "editor420", "hideKeepingEditor", "collapseDone"} << false << false
            << false << 1 << 1 << 420.0 << true << 700.0;
        QTest::newRow("the toggle opens and closes")
            << QStringList{"toggle", "expandDone", "toggle", "collapseDone"} << false << false << false << 1 << 1 << 0.0
            << false << 280.0;
        // Off the chat page isExpanded is false while settledOpen stays true. The hide that
        // follows is ignored there: the collapse total is still 0, so nothing is lost for the
        // return.
        QTest::newRow("another page collapses the column but keeps it open")
            << QStringList{"reveal", "expandDone", "offChat", "hide"} << true << false << false << 1 << 0 << 0.0 << false
            << 280.0;
        QTest::newRow("back on chat the column shows again")
            << QStringList{"reveal", "expandDone", "offChat", "hide", "onChat"} << true << false << false << 1 << 0 << 0.0
            << true << 280.0;
        // An opening that has not finished is not remembered. It ends without a collapse request,
        // since the column never settled.
        QTest::newRow("another page drops a column that was opening")
            << QStringList{"reveal", "offChat", "hide"} << false << false << false << 1 << 0 << 0.0 << false << 280.0;
        QTest::newRow("nothing opens on another page")
            << QStringList{"offChat", "reveal", "toggle"} << false << false << false << 0 << 0 << 0.0 << false << 280.0;
    }

    void transitions()
    {
        QFETCH(QStringList, steps);
        InspectorColumnState column;
        // The column is new for each row, so the totals count only the steps of that row.
        run(column, steps);

        QTEST(column.settledOpen(), "settledOpen");
        QTEST(column.isOpening(), "opening");
        QTEST(column.isClosing(), "closing");
        QTEST(column.expandRequestId(), "expandRequests");
        QTEST(column.collapseRequestId(), "collapseRequests");
        QTEST(column.detailWidth(), "detailWidth");
        QTEST(column.isExpanded(), "isExpanded");
        QTEST(column.columnWidth(), "columnWidth");
    }

    // collapseOnClose tells whether the column was not open when the file was asked for. The last
    // column is the total after two requests, including openings from the steps before.
    void fileRequests_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("collapseOnClose");
        QTest::addColumn<int>("expandRequests");

        QTest::newRow("closed column opens") << QStringList{} << true << 1;
        QTest::newRow("open column stays") << QStringList{"reveal", "expandDone"} << false << 1;
        QTest::newRow("another page posts but does not open") << QStringList{"offChat"} << true << 0;
    }

    void fileRequests()
    {
        QFETCH(QStringList, before);
        InspectorColumnState column;
        run(column, before);
        // The open column already has one expand request behind it, so the order check compares
        // with this number rather than with 0.
        const int expandRequestsBefore = column.expandRequestId();
        QList<QVXFilePreviewRequest> posted;
        // -1 means that nothing was posted yet. Only the first call of post replaces it, which
        // keeps the total as it was at the first request.
        int expandRequestsWhenPosted = -1;
        const auto post = [&](const QVXFilePreviewRequest &request) {
            posted.append(request);
            if (expandRequestsWhenPosted < 0)
                expandRequestsWhenPosted = column.expandRequestId();
        };

        // The same path twice: both requests must be posted, as asking again for a file is a
        // request of its own.
        column.requestFilePreview(QStringLiteral("/tmp/a.md"), post);
        column.requestFilePreview(QStringLiteral("/tmp/a.md"), post);

        QCOMPARE(posted.size(), 2);
        QCOMPARE(posted.first().path, QStringLiteral("/tmp/a.md"));
        QTEST(posted.first().collapseOnClose, "collapseOnClose");
        // Posted before the column starts to open.
        QCOMPARE(expandRequestsWhenPosted, expandRequestsBefore);
        // A second request while the first opening runs opens nothing more.
        QTEST(column.expandRequestId(), "expandRequests");
    }
};

// No window or widget is involved, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(tst_InspectorColumnState)
#include "tst_InspectorColumnState.moc"
