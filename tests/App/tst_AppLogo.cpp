/*
 * Compares the logo a real window shows with a reference painted directly from the same SVG. Each
 * case gives a first size and a final one, and the resize happens either before the window is
 * shown or after a first frame. The grabbed window is cropped to the item and compared pixel by
 * pixel, once with plain white and once with the reference.
 */
#include "App/AppLogo.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <QTest>

#include <cstdlib>

namespace {

// The logo as the item drew it straight from the SVG, over white.
QImage vectorDrawing(QSize size)
{
    // Painted on a transparent image first and laid over white afterwards, so edges blend as they
    // do over the window's white background.
    QImage logo(size, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QSvgRenderer renderer(QString::fromLatin1(AppLogo::resourcePath));
    QSizeF fitted = renderer.viewBoxF().size();
    // The largest size with the view box's proportions that fits; the rest is split evenly. A
    // square view box in 160 × 80 would give 80 × 80 with 40 pixels free at each side.
    fitted.scale(QSizeF(size), Qt::KeepAspectRatio);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted));
    painter.end();
    QImage shown(size, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    QPainter(&shown).drawImage(0, 0, logo);
    return shown;
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage &a, const QImage &b)
{
    // Walks the first image's pixels, so the second must be at least as large.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

// The logo is drawn on a worker; what the window shows must be the drawing
// at the item's present size, however often it was resized meanwhile.
class tst_AppLogo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheDrawingAtItsPresentSize_data()
    {
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<bool>("resizedOnScreen");
        QTest::addColumn<bool>("hiddenAtFirst");
        QTest::newRow("square") << QSize(92, 92) << QSize(92, 92) << false << false;
        QTest::newRow("wide, centred") << QSize(160, 80) << QSize(160, 80) << false << false;
        QTest::newRow("resized before the first frame") << QSize(92, 92) << QSize(40, 40) << false << false;
        QTest::newRow("resized on screen") << QSize(92, 92) << QSize(60, 120) << true << false;
        QTest::newRow("hidden, then shown resized") << QSize(92, 92) << QSize(80, 80) << true << true;
    }

    void showsTheDrawingAtItsPresentSize()
    {
        QFETCH(QSize, first);
        QFETCH(QSize, shown);
        QFETCH(bool, resizedOnScreen);
        QFETCH(bool, hiddenAtFirst);
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(200, 200);
        AppLogo logo(window.contentItem());
        logo.setSize(first);
        logo.setVisible(!hiddenAtFirst);
        if (!resizedOnScreen)
            logo.setSize(shown);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (resizedOnScreen) {
            // Renders a frame at the first size, or with the item hidden, so that the resize below
            // meets an item already on screen.
            window.grabWindow();
            logo.setSize(shown);
            logo.setVisible(true);
        }
        // Nothing waits between the resize and this grab, so the grabbed frame itself must hold
        // the drawing at the new size.
        const QImage drawn = window.grabWindow().copy(QRect(QPoint(), shown)).convertToFormat(QImage::Format_ARGB32);
        const QImage expected = vectorDrawing(shown).convertToFormat(QImage::Format_ARGB32);
        QImage blank(shown, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        // Without this, an SVG that failed to load would leave both images white and the
        // comparison below would pass.
        QVERIFY(largestDifference(drawn, blank) > 100);
        // A difference of 2 out of 255 leaves room for rounding when the edges are blended in
        // another way.
        QVERIFY2(largestDifference(drawn, expected) <= 2, qPrintable(QString::number(largestDifference(drawn, expected))));
    }
};

QTEST_MAIN(tst_AppLogo)
#include "tst_AppLogo.moc"
