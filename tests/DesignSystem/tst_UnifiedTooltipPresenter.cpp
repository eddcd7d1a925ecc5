/*
 * Checks where a tooltip panel lands and when it is up. The geometry cases pass plain numbers to
 * the static panelFrame. The others drive the one shared presenter: show files a request under an
 * id, the panel first appears on a later turn of the event loop, and hide works only for the id
 * that is active. Since the presenter outlives each case, cleanup has to hide what a case left
 * behind. The windows are never shown; they only supply a size and coordinates.
 */
#include "DesignSystem/Components/UnifiedTooltipPresenter.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

using Placement = UnifiedTooltipPresenter::Placement;
using OptionalRect = std::optional<QRectF>;

class tst_UnifiedTooltipPresenter : public QObject
{
    Q_OBJECT

private:
    // A decorated view at `rect` in a 800 × 600 window, with its anchor.
    struct Anchor
    {
        QQuickItem *view = nullptr;
        QQuickItem *anchor = nullptr;
    };

    // The anchor fills the view and is its child, so moving or deleting the view takes the anchor
    // along. The window's content item owns the view, so a case deletes one only to test that
    // event.
    Anchor makeAnchor(QQuickWindow &window, const QRectF &rect)
    {
        auto *view = new QQuickItem(window.contentItem());
        view->setPosition(rect.topLeft());
        view->setSize(rect.size());
        auto *anchor = new QQuickItem(view);
        anchor->setSize(rect.size());
        return {view, anchor};
    }

    // Runs the presentation that show has queued. Checks made before this call see the state of
    // the same turn.
    void settle() { QCoreApplication::processEvents(); }

    UnifiedTooltipPresenter &presenter() { return *UnifiedTooltipPresenter::shared(); }

    UnifiedTooltipContent tip(const QString &title) { return {title, std::nullopt, std::nullopt}; }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row. Passing the active id makes
    // hide apply to whatever is up or pending.
    void cleanup()
    {
        presenter().hide(presenter().activeId());
    }

    // The panel is centred on the source: x = 300 + 20 - 50 = 270 in the first row, and y = 200 -
    // 6 - 30 = 164. In the second, above would give 60 - 6 - 50 = 4, less than the margin of 8, so
    // the panel goes to 80 + 6 = 86. Near the top it is 70 + 18 = 88. The short containers clamp
    // to the bottom margin: 70 - 8 - 30 = 32 and 100 - 8 - 50 = 42.
    void panelFrame_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QRectF>("source");
        QTest::addColumn<QRectF>("container");
        QTest::addColumn<int>("placement");
        QTest::addColumn<QRectF>("contentLayout");
        QTest::addColumn<QRectF>("frame");

        const QRectF container(0, 0, 800, 600);
        // The column holds a plain QRectF, so a null rectangle stands for no content layout;
        // panelFrame turns it into nullopt.
        const QRectF none;
        // Standard: 6 above the source when it fits under the 8 pt top margin.
        QTest::newRow("above") << QSizeF(100, 30) << QRectF(300, 200, 40, 20) << container << int(Placement::Standard)
                               << none << QRectF(270, 164, 100, 30);
        // Above would cross the top margin (source top 60 is not near the top).
        QTest::newRow("below when above does not fit")
            << QSizeF(100, 50) << QRectF(300, 60, 40, 20) << container << int(Placement::Standard) << none
            << QRectF(270, 86, 100, 50);
        // Within 56 pt of the top: 18 below.
        QTest::newRow("near top goes 18 below")
            << QSizeF(100, 30) << QRectF(300, 50, 40, 20) << container << int(Placement::Standard) << none
            << QRectF(270, 88, 100, 30);
        // Near the top of a short container: below does not fit, above does not fit either.
        QTest::newRow("near top in short container")
            << QSizeF(100, 30) << QRectF(300, 20, 40, 20) << QRectF(0, 0, 800, 70) << int(Placement::Standard)
            << none << QRectF(270, 32, 100, 30);
        // Not near the top, no room above, below pushed up to the bottom margin.
        QTest::newRow("below raised to bottom margin")
            << QSizeF(100, 50) << QRectF(300, 60, 40, 20) << QRectF(0, 0, 800, 100) << int(Placement::Standard)
            << none << QRectF(270, 42, 100, 50);
        // Centring gives 10 - 50 = -40, which is moved to the margin at 8.
        QTest::newRow("kept 8 from the left edge")
            << QSizeF(100, 30) << QRectF(0, 200, 20, 20) << container << int(Placement::Standard) << none
            << QRectF(8, 164, 100, 30);
        // Centring gives 790 - 50 = 740, but the right margin allows 800 - 8 - 100 = 692. In the
        // next row the same limit is 90 - 8 - 100 = -18, and it is not raised to 8 again.
        QTest::newRow("kept 8 from the right edge")
            << QSizeF(100, 30) << QRectF(780, 200, 20, 20) << container << int(Placement::Standard) << none
            << QRectF(692, 164, 100, 30);
        // Narrower than the tooltip plus 16: the right margin wins, overhanging left.
        QTest::newRow("narrow container")
            << QSizeF(100, 30) << QRectF(10, 200, 20, 20) << QRectF(0, 0, 90, 600) << int(Placement::Standard)
            << none << QRectF(-18, 164, 100, 30);
        // Titlebar: at least 64 below the container top and 8 below the source.
        QTest::newRow("titlebar below band")
            << QSizeF(100, 30) << QRectF(300, 10, 40, 20) << container << int(Placement::Titlebar) << none
            << QRectF(270, 64, 100, 30);
        // The source ends at 90, and 90 + 8 = 98 is lower than the 64 of the band.
        QTest::newRow("titlebar below source")
            << QSizeF(100, 30) << QRectF(300, 70, 40, 20) << container << int(Placement::Titlebar) << none
            << QRectF(270, 98, 100, 30);
        // The content starts at 80, so 80 + 8 = 88 beats both the band's 64 and the 30 + 8 = 38
        // below the source.
        QTest::newRow("titlebar below content top")
            << QSizeF(100, 30) << QRectF(300, 10, 40, 20) << container << int(Placement::Titlebar)
            << QRectF(0, 80, 800, 520) << QRectF(270, 88, 100, 30);
        // The band asks for 64, but the bottom margin allows no more than 90 - 8 - 30 = 52.
        QTest::newRow("titlebar bottom margin wins")
            << QSizeF(100, 30) << QRectF(300, 10, 40, 20) << QRectF(0, 0, 800, 90) << int(Placement::Titlebar)
            << none << QRectF(270, 52, 100, 30);
        // The bottom limit is 40 - 8 - 30 = 2 and it wins even though it leaves less than 8 at the
        // top.
        QTest::newRow("titlebar in a container shorter than the tooltip")
            << QSizeF(100, 30) << QRectF(300, 0, 40, 10) << QRectF(0, 0, 800, 40) << int(Placement::Titlebar)
            << none << QRectF(270, 2, 100, 30);
    }

    void panelFrame()
    {
        QFETCH(QSizeF, size);
        QFETCH(QRectF, source);
        QFETCH(QRectF, container);
        QFETCH(int, placement);
        QFETCH(QRectF, contentLayout);
        QFETCH(QRectF, frame);
        const OptionalRect layout = contentLayout.isNull() ? std::nullopt : OptionalRect(contentLayout);
        QCOMPARE(UnifiedTooltipPresenter::panelFrame(size, source, container, Placement(placement), layout), frame);
    }

    void panelFrameWithoutSourceSitsAtOrigin()
    {
        // Without a source the container plays no part: the panel keeps its size and sits at 0, 0.
        QCOMPARE(UnifiedTooltipPresenter::panelFrame({50, 28}, std::nullopt, {0, 0, 800, 600}, Placement::Standard),
                 QRectF(0, 0, 50, 28));
        QCOMPARE(UnifiedTooltipPresenter::minimumFittingSize({10, 5}), QSizeF(42, 28));
    }

    void showPresentsOnTheNextTurn()
    {
        QQuickWindow window;
        window.resize(800, 600);
        const Anchor a = makeAnchor(window, {300, 200, 40, 20});
        presenter().show(tip("A"), Placement::Standard, "a", a.anchor);
        QVERIFY(!presenter().isPresented());
        settle();
        QVERIFY(presenter().isPresented());
        // The one-letter title gives the 42 by 28 panel that minimumFittingSize returns above. It
        // is centred at 320 - 21 = 299 and sits at 200 - 6 - 28 = 166.
        QCOMPARE(presenter().visibleFrame(), OptionalRect(QRectF(299, 166, 42, 28)));
    }

    void hideBeforePresentationCancelsIt()
    {
        QQuickWindow window;
        const Anchor a = makeAnchor(window, {300, 200, 40, 20});
        presenter().show(tip("A"), Placement::Standard, "a", a.anchor);
        // The request is still pending here. Hiding must drop it together with its id, or the next
        // turn would bring up a tooltip nobody points at.
        presenter().hide("a");
        settle();
        QVERIFY(!presenter().isPresented());
        QVERIFY(presenter().activeId().isEmpty());
    }

    void movingStraightToAnotherAnchorKeepsItsTooltip()
    {
        QQuickWindow window;
        window.resize(800, 600);
        const Anchor a = makeAnchor(window, {100, 200, 40, 20});
        const Anchor b = makeAnchor(window, {500, 200, 40, 20});
        presenter().show(tip("A"), Placement::Standard, "a", a.anchor);
        settle();
        presenter().show(tip("B"), Placement::Standard, "b", b.anchor);
        // The active id is already b, so this late hide must be ignored; otherwise it would close
        // the tooltip that has just replaced A's.
        presenter().hide("a"); // A's exit arrives after B's enter
        settle();
        QCOMPARE(presenter().activeId(), QStringLiteral("b"));
        QVERIFY(presenter().isPresented());
        QCOMPARE(presenter().visibleFrame()->center().x(), 520.0);
    }

    void identicalRequestLeavesThePanelAlone()
    {
        QQuickWindow window;
        window.resize(800, 600);
        const Anchor a = makeAnchor(window, {300, 200, 40, 20});
        presenter().show(tip("A"), Placement::Standard, "a", a.anchor);
        settle();
        // Taken as a baseline because the shared presenter's count may carry over from earlier
        // cases.
        const int updates = presenter().panelUpdateCount();
        presenter().show(tip("A"), Placement::Standard, "a", a.anchor);
        settle();
        QCOMPARE(presenter().panelUpdateCount(), updates);

        a.view->setX(400); // the view moved: the panel follows
        presenter().show(tip("A"), Placement::Standard, "a", a.anchor);
        // Checked without settling: when the panel is already up, show moves it within the call.
        QCOMPARE(presenter().panelUpdateCount(), updates + 1);
        QCOMPARE(presenter().visibleFrame()->center().x(), 420.0);

        // The anchor has not moved since the last call, so the one further update comes from the
        // new title.
        presenter().show(tip("A2"), Placement::Standard, "a", a.anchor); // new content re-renders
        settle();
        QCOMPARE(presenter().panelUpdateCount(), updates + 2);
    }

    void sourceWithoutWindowIsHidden()
    {
        QQuickItem orphan;
        // An item in no window has no place for a panel, so the request ends with neither a panel
        // nor an active id.
        presenter().show(tip("A"), Placement::Standard, "a", &orphan);
        settle();
        QVERIFY(!presenter().isPresented());
        QVERIFY(presenter().activeId().isEmpty());
    }

    void deletedSourceDropsTheRequest()
    {
        QQuickWindow window;
        auto *view = new QQuickItem(window.contentItem());
        auto *anchor = new QQuickItem(view);
        presenter().show(tip("A"), Placement::Standard, "a", anchor);
        // Deletes the anchor too, between the request and its turn. The presenter must notice this
        // and not use the dead item.
        delete view;
        settle();
        QVERIFY(!presenter().isPresented());
    }

    void deletedAnchorTakesItsShownTooltip()
    {
        QQuickWindow window;
        window.resize(800, 600);
        const Anchor a = makeAnchor(window, {100, 200, 40, 20});
        const Anchor b = makeAnchor(window, {500, 200, 40, 20});
        presenter().show(tip("A"), Placement::Standard, "a", a.anchor);
        settle();
        presenter().show(tip("B"), Placement::Standard, "b", b.anchor);
        settle();
        // A's anchor was replaced by B's, so its end must leave B's tooltip up. Deleting B's view
        // below closes the panel at once, with no turn of the event loop in between.
        delete a.view; // no longer the tooltip's anchor
        QCOMPARE(presenter().activeId(), QStringLiteral("b"));
        QVERIFY(presenter().isPresented());
        delete b.view;
        QVERIFY(!presenter().isPresented());
        QVERIFY(presenter().activeId().isEmpty());
    }
};

QTEST_MAIN(tst_UnifiedTooltipPresenter)
#include "tst_UnifiedTooltipPresenter.moc"
