/*
 * Checks the pure geometry of the shortcut's panel with plain numbers: how high it may be, where
 * it sits above its source row, which area limits it and when a newly measured content size counts
 * as a change.
 */
#include "Features/Settings/Shortcut/SettingsShortcutPanelGeometry.h"

#include <QTest>

namespace Geometry = SettingsShortcutPanelGeometry;
using OptionalRect = std::optional<QRectF>;

class tst_SettingsShortcutPanelGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The height is held between 96 and 240, and a window lowers the upper bound to its own height
    // less 20.
    void height_data()
    {
        QTest::addColumn<qreal>("requested");
        QTest::addColumn<OptionalRect>("constraint");
        QTest::addColumn<qreal>("height");
        const OptionalRect tall = QRectF(0, 0, 1200, 800);
        QTest::newRow("menu 500 high") << qreal(500) << tall << qreal(240);
        QTest::newRow("menu 40 high") << qreal(40) << tall << qreal(96);
        QTest::newRow("menu 180 high") << qreal(180) << tall << qreal(180);
        // 150 - 20 leaves 130, below the 200 asked for.
        QTest::newRow("short window") << qreal(200) << OptionalRect(QRectF(0, 0, 800, 150)) << qreal(130);
        // 60 - 20 would leave 40, but the minimum of 96 wins even though the panel then exceeds
        // the window.
        QTest::newRow("very short window") << qreal(200) << OptionalRect(QRectF(0, 0, 800, 60)) << qreal(96);
        QTest::newRow("no window") << qreal(500) << OptionalRect() << qreal(240);
    }
    void height()
    {
        QFETCH(qreal, requested);
        QFETCH(OptionalRect, constraint);
        QFETCH(qreal, height);
        QCOMPARE(Geometry::constrainedPanelHeight(requested, constraint), height);
    }

    void placement_data()
    {
        QTest::addColumn<QRectF>("source");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<QRectF>("constraint");
        QTest::addColumn<QRectF>("frame");
        // The top is 840 - 200 - 8 = 632, which leaves a gap of 8 above the row. The width is 280
        // whatever the source's width.
        QTest::newRow("above the gear row") << QRectF(12, 840, 246, 36) << qreal(200) << QRectF(0, 0, 1440, 900)
                                            << QRectF(12, 632, 280, 200);
        // 100 - 200 - 8 gives -108, so the top margin of 10 applies.
        QTest::newRow("pulled down from the top") << QRectF(12, 100, 246, 36) << qreal(200) << QRectF(0, 0, 1440, 900)
                                                  << QRectF(12, 10, 280, 200);
        // The right margin of 12 limits the left edge to 1440 - 280 - 12 = 1148.
        QTest::newRow("kept off the right edge") << QRectF(1300, 840, 100, 36) << qreal(200)
                                                 << QRectF(0, 0, 1440, 900) << QRectF(1148, 632, 280, 200);
        // The panel fits in neither direction. The right limit would be -92, but the left margin
        // keeps x at 12; the bottom limit of 150 - 200 - 10 = -60 overrides the top margin.
        QTest::newRow("narrow and low area: left and bottom margins win")
            << QRectF(50, 100, 100, 30) << qreal(200) << QRectF(0, 0, 200, 150) << QRectF(12, -60, 280, 200);
    }
    void placement()
    {
        QFETCH(QRectF, source);
        QFETCH(qreal, height);
        QFETCH(QRectF, constraint);
        QFETCH(QRectF, frame);
        QCOMPARE(Geometry::anchorAboveSource(source, height, constraint), frame);
    }

    void frameShrinksToTheUsableHeight()
    {
        // 200 less the two margins of 10 leaves 180 of the 240 requested.
        const QRectF frame = Geometry::panelFrame(QRectF(12, 170, 246, 36), 240, QRectF(0, 0, 800, 200));
        QCOMPARE(frame.height(), qreal(180));
    }

    void constraintIsTheVisiblePartOfTheWindow()
    {
        // The window spans x from -100 to 700 and y from 0 to 600; the part on the screen starts
        // at 0, 30.
        QCOMPARE(Geometry::constraintRect(QRectF(-100, 0, 800, 600), QRectF(0, 30, 1920, 1050)),
                 QRectF(0, 30, 700, 570));
        // A window wholly off the screen has no visible part, so the whole screen area is used.
        QCOMPARE(Geometry::constraintRect(QRectF(3000, 0, 800, 600), QRectF(0, 30, 1920, 1050)),
                 QRectF(0, 30, 1920, 1050));
    }

    void contentSizeTolerance_data()
    {
        QTest::addColumn<QSizeF>("measured");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same") << QSizeF(280, 200) << false;
        // A difference of exactly 0.5 is still ignored.
        QTest::newRow("within 0.5") << QSizeF(280.5, 200.4) << false;
        QTest::newRow("beyond 0.5") << QSizeF(280, 200.6) << true;
        // A height of zero is refused although it differs by far more than the tolerance.
        QTest::newRow("zero height") << QSizeF(280, 0) << false;
    }
    void contentSizeTolerance()
    {
        QFETCH(QSizeF, measured);
        QFETCH(bool, accepted);
        QCOMPARE(Geometry::acceptsContentSize(QSizeF(280, 200), measured), accepted);
    }
};

QTEST_GUILESS_MAIN(tst_SettingsShortcutPanelGeometry)
#include "tst_SettingsShortcutPanelGeometry.moc"
