/*
 * Checks fixed rules of the design system: stored appearance names, accent colours and contrast,
 * scroll indicator geometry, icon paths, button colours, the shimmering status text and symbol
 * names. Many tests call static functions with the values of a table row. The appearance tests
 * work on the one AppAppearance object that shared() returns, whose state carries over from test
 * to test, so each of them sets the appearance it needs before it reads colours. The settings path
 * is redirected before that object is first used here.
 */
#include "DesignSystem/AppAppearance/AppAccentPalette.h"
#include "DesignSystem/AppAppearance/AppAppearance.h"
#include "DesignSystem/AppAppearance/AppAppearanceMode.h"
#include "DesignSystem/Components/CatalogActionButtonStyle.h"
#include "DesignSystem/Components/CatalogActionPalette.h"
#include "DesignSystem/Components/ShimmeringStatusText.h"
#include "DesignSystem/Components/SmoothScrollGeometry.h"
#include "DesignSystem/Icons/DrawnIconPaths.h"
#include "DesignSystem/Icons/SymbolIcon.h"

#include "TestHome.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {
// The tolerance absorbs the rounding of channels stored as integers, yet is smaller than one step
// of an 8-bit channel (1/255, about 0.0039), so neighbouring 8-bit colours still count as
// different.
bool nearlyEqual(const QColor &a, const QColor &b)
{
    return qAbs(a.redF() - b.redF()) < 0.002 && qAbs(a.greenF() - b.greenF()) < 0.002
        && qAbs(a.blueF() - b.blueF()) < 0.002 && qAbs(a.alphaF() - b.alphaF()) < 0.002;
}

// The element converts to its point and loses its type. Control points of curves are elements too,
// so an index counts them along with the end points.
QPointF pointAt(const QPainterPath &path, int index)
{
    return path.elementAt(index);
}

// A size in pixels keeps the text's height independent of the screen's resolution in dots per
// inch.
QFont shimmerFont(QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(weight);
    return font;
}
}

class tst_DesignRules : public QObject
{
    Q_OBJECT

private:
    // Kept for the whole run, because the settings path set in initTestCase lies inside it.
    std::unique_ptr<TestHome> m_home;

private Q_SLOTS:
    void initTestCase()
    {
        // setPath affects only QSettings objects made after the call, so this has to come before a
        // test touches the appearance.
        m_home = std::make_unique<TestHome>();
        // Appearance choices made here stay out of the settings other tests read.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home->filePath("settings"));
    }

    // The parsers are case-sensitive and answer nullopt for an unknown or empty string instead of
    // choosing a default. The fallbacks belong to the callers and are checked in appearanceEffects
    // and accentTint.
    void storedStringsParseExactly()
    {
        QCOMPARE(appAppearanceModeFromRawValue("dark"), std::optional(AppAppearanceMode::Dark));
        QCOMPARE(appAppearanceModeFromRawValue("Dark"), std::nullopt);
        QCOMPARE(appAccentPaletteFromRawValue("violet"), std::optional(AppAccentPalette::Violet));
        QCOMPARE(appAccentPaletteFromRawValue(""), std::nullopt);
        QCOMPARE(allAppAppearanceModes().size(), 3);
        QCOMPARE(rawValue(allAppAccentPalettes().last()), QStringLiteral("graphite"));
    }

    void appearanceEffects_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("environmentDark");
        // An empty scheme means no preference, which leaves the choice to the desktop.
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("system on light") << "system" << false << "" << false;
        QTest::newRow("system on dark") << "system" << true << "" << true;
        QTest::newRow("light on dark desktop") << "light" << true << "light" << false;
        QTest::newRow("dark on light desktop") << "dark" << false << "dark" << true;
        // On a light desktop the result is light, so a parser that ignored case would fail this
        // row.
        QTest::newRow("wrong case follows the desktop") << "DARK" << false << "" << false;
        // The counterpart on a dark desktop: an unknown value follows the desktop and does not
        // simply mean light.
        QTest::newRow("garbage on dark") << "sepia" << true << "" << true;
    }

    void appearanceEffects()
    {
        QFETCH(QString, stored);
        QFETCH(bool, environmentDark);
        QFETCH(QString, scheme);
        QFETCH(bool, dark);
        QCOMPARE(AppAppearance::preferredColorScheme(stored), scheme);
        QCOMPARE(AppAppearance::effectiveDarkness(stored, environmentDark), dark);
    }

    void systemAppearanceFollowsDesktopPalette_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("darkAfterSwitch");
        QTest::newRow("system follows") << "system" << true;
        QTest::newRow("light stays light") << "light" << false;
    }

    void systemAppearanceFollowsDesktopPalette()
    {
        QFETCH(QString, stored);
        QFETCH(bool, darkAfterSwitch);
        AppAppearance *appearance = AppAppearance::shared();
        appearance->setAppearance(stored);
        // QPalette derives its other colours from the one given, so 0xf0 grey stands for a light
        // desktop and 0x20 grey for a dark one.
        QGuiApplication::setPalette(QPalette(QColor(0xf0, 0xf0, 0xf0)));
        QVERIFY(!appearance->isDark());
        const QColor lightLabel = appearance->labelColor();
        // Created after the light palette is in place, so it counts only the switch to dark.
        QSignalSpy darknessChanged(appearance, &AppAppearance::isDarkChanged);

        QGuiApplication::setPalette(QPalette(QColor(0x20, 0x20, 0x20)));
        // The desktop's darkness is noticed in both rows; the stored choice decides whether isDark
        // follows. With "light" no signal is sent and the label colour stays.
        QVERIFY(appearance->systemIsDark());
        QCOMPARE(appearance->isDark(), darkAfterSwitch);
        QCOMPARE(darknessChanged.size(), darkAfterSwitch ? 1 : 0);
        QCOMPARE(appearance->labelColor() != lightLabel, darkAfterSwitch);
    }

    void accentTint_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QColor>("color");
        QTest::newRow("blue") << "blue" << QColor::fromRgbF(0.22f, 0.43f, 0.80f);
        QTest::newRow("graphite") << "graphite" << QColor::fromRgbF(0.32f, 0.34f, 0.34f);
        // An unknown name and an empty one both give the green tint, although the parser itself
        // rejects them.
        QTest::newRow("unknown is green") << "orange" << QColor::fromRgbF(0.20f, 0.49f, 0.35f);
        QTest::newRow("empty is green") << "" << QColor::fromRgbF(0.20f, 0.49f, 0.35f);
    }

    void accentTint()
    {
        QFETCH(QString, stored);
        QFETCH(QColor, color);
        QVERIFY(nearlyEqual(AppAppearance::accentColor(stored), color));
    }

    // Accent text stays readable (4.5:1) on every background it is drawn on,
    // whichever accent and appearance the user picked.
    void accentTextIsReadable_data()
    {
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QString>("appearance");
        // The rows come from the list of palettes, so an accent added to it is tested in both
        // appearances without a change here.
        for (const AppAccentPalette accent : allAppAccentPalettes()) {
            for (const char *appearance : {"light", "dark"}) {
                QTest::addRow("%s %s", qPrintable(rawValue(accent)), appearance)
                    << rawValue(accent) << QString::fromLatin1(appearance);
            }
        }
    }

    void accentTextIsReadable()
    {
        QFETCH(QString, accent);
        QFETCH(QString, appearance);
        AppAppearance *tokens = AppAppearance::shared();
        tokens->setAppearance(appearance);
        tokens->setAccent(accent);
        QColor tint = tokens->accentColor();
        tint.setAlphaF(0.1f);
        for (const QColor &base : {tokens->windowBackgroundColor(), tokens->controlBackgroundColor(),
                                   tokens->cardBackgroundColor()}) {
            // The opaque colour seen when the accent lies over the base at one tenth strength. A
            // base channel of 1.0 and an accent channel of 0.2 give 1.0 + (0.2 - 1.0) * 0.1 =
            // 0.92.
            const QColor tinted = QColor::fromRgbF(base.redF() + (tint.redF() - base.redF()) * 0.1f,
                                                   base.greenF() + (tint.greenF() - base.greenF()) * 0.1f,
                                                   base.blueF() + (tint.blueF() - base.blueF()) * 0.1f);
            QVERIFY2(AppAppearance::contrastRatio(tokens->accentTextColor(), base) >= 4.5, qPrintable(base.name()));
            QVERIFY2(AppAppearance::contrastRatio(tokens->accentTextColor(), tinted) >= 4.5, qPrintable(tinted.name()));
        }
        // The shared object outlives this row, so the accent is set to green, the one that an
        // empty stored value gives.
        tokens->setAccent(QStringLiteral("green"));
    }

    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<qreal>("ratio");
        // The ratio divides the lighter luminance by the darker, each raised by 0.05: (1 + 0.05) /
        // (0 + 0.05) = 21. Swapping the colours therefore changes nothing.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(0x77, 0x77, 0x77) << QColor(0x77, 0x77, 0x77) << 1.0;
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        // A translucent foreground is first blended with the background. Half black on white gives
        // a grey of 0.5 with a luminance of about 0.214, and 1.05 / 0.264 is about 3.98.
        QTest::newRow("half-transparent black on white is mid grey")
            << QColor::fromRgbF(0, 0, 0, 0.5f) << QColor(Qt::white) << 3.98;
    }

    void contrastRatio()
    {
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        QFETCH(qreal, ratio);
        QVERIFY2(qAbs(AppAppearance::contrastRatio(foreground, background) - ratio) < 0.02,
                 qPrintable(QString::number(AppAppearance::contrastRatio(foreground, background))));
    }

    // Tints built on the primary colour follow a change of appearance: QML
    // reads it as a property, which notifies, where a method call would not.
    void primaryColorFollowsTheAppearance()
    {
        AppAppearance *tokens = AppAppearance::shared();
        tokens->setAppearance(QStringLiteral("light"));
        QCOMPARE(tokens->primaryColor(), QColor(Qt::black));
        // Looked up by name, as QML does. A missing property gives index -1 and an invalid
        // property without a notify signal, so the next check fails.
        const int index = tokens->metaObject()->indexOfProperty("primaryColor");
        QVERIFY(tokens->metaObject()->property(index).hasNotifySignal());
        QSignalSpy notified(tokens, tokens->metaObject()->property(index).notifySignal());
        tokens->setAppearance(QStringLiteral("dark"));
        // One change of appearance must notify exactly once: none would leave bindings stale, more
        // would evaluate them again for nothing.
        QCOMPARE(notified.size(), 1);
        QCOMPARE(tokens->primaryColor(), QColor(Qt::white));
        tokens->setAppearance(QStringLiteral("system"));
    }

    void scrollIndicator_data()
    {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("content");
        QTest::addColumn<qreal>("viewport");
        QTest::addColumn<qreal>("track");
        QTest::addColumn<bool>("overflows");
        QTest::addColumn<qreal>("centerY");
        // The content must exceed the viewport by more than 8 to count as overflowing: 408 - 400
        // is exactly 8 and does not. The centre stays at least 31 from the top of the track.
        QTest::newRow("exactly 8 taller never shows") << 0.0 << 408.0 << 400.0 << 400.0 << false << 31.0;
        QTest::newRow("8.5 taller shows") << 0.0 << 408.5 << 400.0 << 400.0 << true << 31.0;
        // The offset is 300 of 1000 - 400 = 600 scrollable units, so half. The centre travels from
        // 31 to 400 - 31 = 369, which is 338, and half of that puts it at 200.
        QTest::newRow("halfway") << 300.0 << 1000.0 << 400.0 << 400.0 << true << 31.0 + 0.5 * 338.0;
        // 900 of 600 would be one and a half times the way; the share is capped at 1, so the
        // centre stops at 369.
        QTest::newRow("bottom is capped") << 900.0 << 1000.0 << 400.0 << 400.0 << true << 369.0;
        // A track of 50 is shorter than the two margins of 31, and the travel of -12 counts as
        // zero instead of moving the indicator upwards.
        QTest::newRow("short viewport has no travel") << 300.0 << 1000.0 << 50.0 << 50.0 << true << 31.0;
        QTest::newRow("overscroll at top") << -20.0 << 1000.0 << 400.0 << 400.0 << true << 31.0;
    }

    void scrollIndicator()
    {
        QFETCH(qreal, offset);
        QFETCH(qreal, content);
        QFETCH(qreal, viewport);
        QFETCH(qreal, track);
        QFETCH(bool, overflows);
        QFETCH(qreal, centerY);
        QCOMPARE(SmoothScrollGeometry::overflows(content, viewport), overflows);
        QCOMPARE(SmoothScrollGeometry::indicatorCenterY(offset, content, viewport, track), centerY);
        // A negative offset, as in overscroll at the top, counts as zero.
        QCOMPARE(SmoothScrollGeometry::offset(-12), 0.0);
    }

    void drawnIconStrokeWidth_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("width");
        // The width is 0.08 of the size, but at least 1.35: 12 would give 0.96 and is raised,
        // while 20 gives 1.6 and 40 gives 3.2.
        QTest::newRow("floor") << 12.0 << 1.35;
        QTest::newRow("20") << 20.0 << 1.6;
        QTest::newRow("40") << 40.0 << 3.2;
    }

    void drawnIconStrokeWidth()
    {
        QFETCH(qreal, size);
        QFETCH(qreal, width);
        QVERIFY(qFuzzyCompare(DrawnIconPaths::lineWidth(size), width));
    }

    void drawnIconPoints()
    {
        const QRectF square(0, 0, 100, 100);
        const QPainterPath open = DrawnIconPaths::path(DrawnIconPaths::AgentOpenFace, square);
        QCOMPARE(pointAt(open, 0), QPointF(15.04, 46.64));

        // Closed face: move, quad, move, quad, move, quad (each quad stored as three elements).
        const QPainterPath closed = DrawnIconPaths::path(DrawnIconPaths::AgentClosedFace, square);
        // A move and a quad take four elements, so the third pair starts at 8 and its curve ends
        // at 11. Both points share one height and mirror each other about x = 50, as 35.28 + 64.72
        // = 100.
        QCOMPARE(pointAt(closed, 8), QPointF(35.28, 61.76));
        QCOMPARE(pointAt(closed, 11), QPointF(64.72, 61.76));
        QVERIFY(square.contains(closed.boundingRect()));

        const QPainterPath folder = DrawnIconPaths::path(DrawnIconPaths::ClosedWorkspaceFolder, square);
        // The last two elements are the ends of the line at height 43, which leaves a margin of 13
        // on either side.
        const int last = folder.elementCount() - 1;
        QCOMPARE(pointAt(folder, last - 1), QPointF(13, 43));
        QCOMPARE(pointAt(folder, last), QPointF(87, 43));
        QVERIFY(DrawnIconPaths::svgPath(DrawnIconPaths::OpenWorkspaceFolder, 20, 20).startsWith("M3.4 7.2"));
    }

    // The inspector header's icons sit on a 22-unit grid that stretches with
    // its rectangle; the front card's corners follow the shorter side's unit.
    void inspectorHeaderIconGrid()
    {
        // With a side of 22 one grid unit is 1, so the expected points below are grid coordinates.
        const QRectF square(0, 0, 22, 22);
        const QPainterPath outline = DrawnIconPaths::path(DrawnIconPaths::OpenWorkspaceInFinderOutline, square);
        QCOMPARE(pointAt(outline, 0), QPointF(7.5, 4.5));
        QCOMPARE(pointAt(outline, 2), QPointF(17.5, 8.5));
        const QPainterPath fold = DrawnIconPaths::path(DrawnIconPaths::OpenWorkspaceInFinderFold, square);
        QCOMPARE(fold.elementCount(), 3);
        QCOMPARE(pointAt(fold, 2), QPointF(17.25, 8.5));
        const QPainterPath back = DrawnIconPaths::path(DrawnIconPaths::SecondaryProjectSidebarBack, square);
        QCOMPARE(pointAt(back, back.elementCount() - 1), QPointF(14.25, 18));

        const QRectF wide(0, 0, 44, 22);
        const QPainterPath stretched = DrawnIconPaths::path(DrawnIconPaths::OpenWorkspaceInFinderOutline, wide);
        // At twice the width only x doubles: 17.5 becomes 35 while y stays 8.5.
        QCOMPARE(pointAt(stretched, 2), QPointF(35, 8.5));
        const QRectF card = DrawnIconPaths::path(DrawnIconPaths::SecondaryProjectSidebarFront, wide).boundingRect();
        QCOMPARE(card, QRectF(7.3, 6.85, 19.7, 12.95));
        // A corner of radius 2.7 (the shorter side's unit is 1) starts 2.7 from the card's left edge.
        const QPainterPath front = DrawnIconPaths::path(DrawnIconPaths::SecondaryProjectSidebarFront, wide);
        // This point tells the radius: with a corner of 5.4, scaled like the width, it would lie
        // outside the card. The next one, 0.3 from both edges, lies about 3.4 from the corner's
        // centre and so outside a radius of 2.7, which rules out a square corner.
        QVERIFY(front.contains(QPointF(7.3 + 2.7, 6.85 + 0.05)));
        QVERIFY(!front.contains(QPointF(7.3 + 0.3, 6.85 + 0.3)));
    }

    void catalogButtonLook()
    {
        const QColor amber = CatalogActionPalette::amber();
        const QColor copper = CatalogActionPalette::copper();
        // Replaces the alpha of a colour. Expected alphas are written as products, such as 0.30 *
        // 0.82 = 0.246, to keep the base value and its factor apart.
        auto at = [](QColor c, qreal a) { c.setAlphaF(float(a)); return c; };

        QVERIFY(nearlyEqual(CatalogActionButtonStyle::backgroundColor(CatalogActionButtonStyle::Install, false, true),
                            at(amber, 0.12 * 0.78)));
        QVERIFY(nearlyEqual(CatalogActionButtonStyle::borderColor(CatalogActionButtonStyle::Install, false, true),
                            at(copper, 0.30)));
        QVERIFY(nearlyEqual(CatalogActionButtonStyle::borderColor(CatalogActionButtonStyle::Install, false, false),
                            at(copper, 0.30 * 0.82)));
        QVERIFY(nearlyEqual(CatalogActionButtonStyle::borderColor(CatalogActionButtonStyle::Install, true, true),
                            at(copper, 0.44)));
        QCOMPARE(CatalogActionButtonStyle::borderWidth(CatalogActionButtonStyle::Install), 1.0);
        QCOMPARE(CatalogActionButtonStyle::borderWidth(CatalogActionButtonStyle::Neutral), 0.0);
        // A neutral button has no border in two ways, a width of zero and a fully transparent
        // colour.
        QCOMPARE(CatalogActionButtonStyle::borderColor(CatalogActionButtonStyle::Neutral, true, false).alpha(), 0);
        QVERIFY(nearlyEqual(CatalogActionButtonStyle::backgroundColor(CatalogActionButtonStyle::Neutral, true, false),
                            QColor::fromRgbF(1, 1, 1, 0.12f)));
        QVERIFY(nearlyEqual(CatalogActionButtonStyle::backgroundColor(CatalogActionButtonStyle::Destructive, false, false),
                            QColor::fromRgbF(1.0f, 0.18f, 0.20f, 0.14f)));
        for (int state : {CatalogActionButtonStyle::Loading, CatalogActionButtonStyle::Completed,
                          CatalogActionButtonStyle::Disabled})
            QCOMPARE(CatalogActionButtonStyle::opacity(state), 0.55);
        QCOMPARE(CatalogActionButtonStyle::opacity(CatalogActionButtonStyle::Normal), 1.0);
    }

    void shimmerBand()
    {
        // The band is 0.72 of the text's width but at least 36: for 40 that would be 28.8, so the
        // minimum applies, while 100 gives 72.
        QCOMPARE(ShimmeringStatusText::bandWidth(40), 36.0);
        QCOMPARE(ShimmeringStatusText::bandWidth(100), 72.0);
        // At phase 0 the band lies just left of the text, from -72 to 0, and at phase 1 it starts
        // at the right edge, 100. It is out of sight at both ends, so a sweep can restart without
        // a jump.
        QCOMPARE(ShimmeringStatusText::bandLeadingEdge(0, 100), -72.0);
        QCOMPARE(ShimmeringStatusText::bandLeadingEdge(1, 100), 100.0);
    }

    void shimmerHighlightFollowsAppearance()
    {
        AppAppearance *appearance = AppAppearance::shared();
        appearance->setAppearance("light");
        ShimmeringStatusText shimmer;
        QCOMPARE(shimmer.highlightColor(), appearance->labelColor());
        QVERIFY(shimmer.highlightColor().lightnessF() < 0.5);

        // Connected after the switch to light, so it counts the one restyling that the dark
        // appearance causes.
        QSignalSpy restyled(&shimmer, &ShimmeringStatusText::styleChanged);
        appearance->setAppearance("dark");
        QCOMPARE(restyled.size(), 1);
        QVERIFY(shimmer.highlightColor().lightnessF() > 0.5);
    }

    // The sweep draws the text from a layout it keeps; it must look as drawing
    // the text with drawText, then again with the band as its pen, does:
    // centred, and clipped where it does not fit.
    void shimmerPaintsTheTextAsDrawTextDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("midSweep");
        // The height of the medium font makes the first row's box fit its text exactly. Adding 5.5
        // in the second leaves an odd remainder to centre, and the Chinese text may use glyphs of
        // another font, taller than this box.
        const qreal fitting = QFontMetricsF(shimmerFont(QFont::Medium)).height();
        QTest::newRow("fits") << QStringLiteral("Working for 12s") << int(QFont::Medium) << QSizeF(156, fitting) << false;
        QTest::newRow("taller box") << QStringLiteral("Thinking") << int(QFont::Normal) << QSizeF(156, fitting + 5.5) << false;
        QTest::newRow("taller glyphs") << QStringLiteral("已工作 3 分 12 秒") << int(QFont::Medium) << QSizeF(156, fitting) << false;
        QTest::newRow("narrow box") << QStringLiteral("Working for 1m 05s ") << int(QFont::Bold) << QSizeF(60, 20) << false;
        QTest::newRow("band over the glyphs") << QStringLiteral("Working for 12s") << int(QFont::Medium) << QSizeF(156, fitting) << true;
    }

    void shimmerPaintsTheTextAsDrawTextDoes()
    {
        QFETCH(QString, text);
        QFETCH(int, weight);
        QFETCH(QSizeF, size);
        QFETCH(bool, midSweep);
        QQuickWindow window;
        ShimmeringStatusText shimmer;
        shimmer.setText(text);
        shimmer.setFont(shimmerFont(QFont::Weight(weight)));
        shimmer.setForegroundStyle(QColor(90, 90, 96));
        shimmer.setSize(size);
        // Only this row puts the item into a shown window, where the sweep runs. The test waits
        // for a phase at which the band lies over the glyphs.
        if (midSweep) {
            shimmer.setParentItem(window.contentItem());
            window.show();
            QTRY_VERIFY(shimmer.phase() > 0.35 && shimmer.phase() < 0.6);
        }
        const QImage shown = shimmer.frame(1);
        // Comparing images also compares their size and format, so the reference takes its size
        // from the frame and uses the same premultiplied format.
        QImage expected(shown.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(shimmer.font());
        const QRectF bounds(QPointF(), size);
        const qreal band = ShimmeringStatusText::bandWidth(size.width());
        const qreal leading = ShimmeringStatusText::bandLeadingEdge(shimmer.phase(), size.width());
        QLinearGradient gradient(leading, 0, leading + band, 0);
        QColor highlight = shimmer.highlightColor();
        // The opacity rises from nothing at the band's edges to its peak in the middle and
        // multiplies the highlight's own alpha. Beyond the edges the gradient continues with the
        // transparent end colours, so glyphs outside the band keep the foreground colour.
        for (const auto &[at, opacity] : {std::pair{0.0, 0.0}, {0.35, 0.1}, {0.5, shimmer.highlightOpacity()}, {0.65, 0.1}, {1.0, 0.0}}) {
            QColor tint = highlight;
            tint.setAlphaF(float(highlight.alphaF() * opacity));
            gradient.setColorAt(at, tint);
        }
        painter.setPen(shimmer.foregroundStyle());
        painter.drawText(bounds, Qt::AlignLeft | Qt::AlignVCenter, text);
        // Copied before the second pass, to tell later whether the band changed a pixel at all.
        const QImage plain = expected.copy();
        painter.setPen(QPen(QBrush(gradient), 1));
        painter.drawText(bounds, Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.end();
        if (!midSweep) {
            // Outside the sweep the kept layout has to match drawText exactly, pixel by pixel.
            QCOMPARE(shown, expected);
            return;
        }
        // Without this check the row would also pass if the band missed the text, since both
        // images would then show just the plain glyphs.
        QVERIFY(expected != plain);
        // The band's own rounding may differ from the raster engine's by a level or two.
        for (int row = 0; row < shown.height(); ++row) {
            for (int column = 0; column < shown.width(); ++column) {
                const QRgb got = shown.pixel(column, row);
                const QRgb want = expected.pixel(column, row);
                // The shifts pick blue, green, red and alpha out of the packed pixel; each may
                // differ by at most 3 of 255.
                for (const int shift : {0, 8, 16, 24})
                    QVERIFY2(std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)) <= 3,
                             qPrintable(QStringLiteral("%1,%2").arg(column).arg(row)));
            }
        }
    }

    void symbolNamesMapToOurSet()
    {
        for (const char *name : {"magnifyingglass", "xmark.circle.fill", "arrow.right", "trash", "terminal",
                                 "checkmark.circle.fill", "questionmark.circle", "person.crop.circle.badge.exclamationmark"})
            QVERIFY2(!SymbolIcon::resourcePath(name).isEmpty(), name);
        QVERIFY(SymbolIcon::resourcePath("no.such.symbol").isEmpty());
    }

    // A name from a catalog that is no plain symbol name finds no file, so
    // the icon draws its fallback.
    void namesThatAreNoSymbolNameFindNoFile_data()
    {
        QTest::addColumn<QString>("name");
        // Code that stopped at the NUL would see "trash", which is a known symbol, and wrongly
        // find its file.
        QTest::newRow("a NUL after a known name") << QStringLiteral("trash") + QChar(0) + QStringLiteral("x");
        QTest::newRow("a NUL at the end") << QStringLiteral("trash") + QChar(0);
        // Made only of a permitted letter, so the length alone is the reason to refuse it; the
        // same holds for the row of 129 characters.
        QTest::newRow("1 MB of text") << QString(1 << 20, QLatin1Char('a'));
        QTest::newRow("129 characters") << QString(129, QLatin1Char('a'));
        // Joined to a directory unchecked, this would lead back to an existing symbol, so the name
        // has to be refused for its characters.
        QTest::newRow("a path") << QStringLiteral("../Symbols/trash");
        QTest::newRow("a resource path") << QStringLiteral(":/Symbols/trash.svg");
        QTest::newRow("blanks") << QStringLiteral(" trash ");
        // Two dots in a row enclose an empty word, although each character by itself is permitted.
        QTest::newRow("an empty word") << QStringLiteral("xmark..circle");
        QTest::newRow("empty") << QString();
    }

    void namesThatAreNoSymbolNameFindNoFile()
    {
        QFETCH(QString, name);
        QVERIFY(!SymbolIcon::isSymbolName(name));
        QVERIFY(SymbolIcon::resourcePath(name).isEmpty());
        // The counterpart to the refusals: dots, a hyphen, an underscore and a digit are all
        // permitted, so a check that rejected everything would fail here.
        QVERIFY(SymbolIcon::isSymbolName(QStringLiteral("person.crop.circle.badge-x_2")));
    }
};

QTEST_MAIN(tst_DesignRules)
#include "tst_DesignRules.moc"
