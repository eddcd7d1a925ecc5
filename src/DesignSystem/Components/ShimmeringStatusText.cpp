/*
 * Draws a status text with a highlight band sweeping across its glyphs from left to right in an
 * endless loop. The animation moves m_phase from 0 to 1 and requests repaints while the band
 * touches the text; updatePaintNode() then has frame() tint a copy of the cached text image and
 * uploads it as a texture. Text, font, colour and size changes drop that image through restyle(),
 * while a new phase or highlight reuses it. The layout is kept separately, and m_laidOutDpi tells
 * whether it still holds.
 */
#include "DesignSystem/Components/ShimmeringStatusText.h"

#include "DesignSystem/AppAppearance/AppAppearance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {

// The band's opacity across it, from its leading edge (0) to its trailing
// one (1), times the highlight's: a soft peak in the middle.
qreal bandOpacity(qreal along, qreal peak)
{
    struct Stop
    {
        qreal at;
        qreal opacity;
    };
    // Opacity is linear between neighbouring stops: with a peak of 0.5, along = 0.425 lies halfway
    // from 0.35 to 0.5 and gives 0.1 + 0.4 × 0.5 = 0.3.
    const Stop stops[] = {{0, 0}, {0.35, 0.1}, {0.5, peak}, {0.65, 0.1}, {1, 0}};
    if (along <= 0 || along >= 1)
        return 0;
    for (size_t index = 1; index < std::size(stops); ++index) {
        if (along <= stops[index].at) {
            const Stop &from = stops[index - 1];
            const Stop &to = stops[index];
            return from.opacity + (to.opacity - from.opacity) * (along - from.at) / (to.at - from.at);
        }
    }
    return 0;
}

} // namespace

ShimmeringStatusText::ShimmeringStatusText(QQuickItem *parent)
    : QQuickItem(parent)
    , m_animation(new QVariantAnimation(this))
{
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::NoButton);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setLoopCount(-1);
    m_animation->setDuration(int(m_duration * 1000));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        // While the band is off the glyphs the item looks the same.
        if (bandTouchesText(m_phase) || bandTouchesText(m_drawnPhase)) {
            // Testing the drawn phase as well gives one more repaint after the band has left the
            // glyphs, which wipes its last trace.
            m_drawnPhase = m_phase;
            update();
        }
        emit phaseChanged();
    });
    // The highlight colour is read afresh for each frame and is not part of the cached image, so a
    // repaint is enough.
    connect(AppAppearance::shared(), &AppAppearance::isDarkChanged, this, [this] {
        update();
        emit styleChanged();
    });
    updateImplicitSize();
}

ShimmeringStatusText::~ShimmeringStatusText() = default;

void ShimmeringStatusText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Zero matches no image's DPI, so the next drawText() lays the text out again.
    m_laidOutDpi = 0;
    updateImplicitSize();
    restyle();
    emit textChanged();
}

void ShimmeringStatusText::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    m_laidOutDpi = 0;
    updateImplicitSize();
    restyle();
    emit fontChanged();
}

void ShimmeringStatusText::setForegroundStyle(const QColor &color)
{
    if (m_foreground == color)
        return;
    m_foreground = color;
    // The layout stays valid, as the colour comes from the painter's pen at drawing time.
    restyle();
    emit styleChanged();
}

QColor ShimmeringStatusText::highlightColor() const
{
    return AppAppearance::shared()->labelColor();
}

void ShimmeringStatusText::setHighlightOpacity(qreal opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (qFuzzyCompare(m_highlightOpacity, opacity))
        return;
    m_highlightOpacity = opacity;
    update();
    emit styleChanged();
}

void ShimmeringStatusText::setDuration(qreal seconds)
{
    if (qFuzzyCompare(m_duration, seconds) || seconds <= 0)
        return;
    m_duration = seconds;
    m_animation->setDuration(int(seconds * 1000));
    emit durationChanged();
}

qreal ShimmeringStatusText::bandWidth(qreal labelWidth)
{
    // A label 100 wide gets a band of 72; below a width of 50 the minimum of 36 applies.
    return std::max(0.72 * labelWidth, 36.0);
}

qreal ShimmeringStatusText::bandLeadingEdge(qreal phase, qreal labelWidth)
{
    const qreal band = bandWidth(labelWidth);
    // This is the band's left edge. For a width of 100 and a band of 72 it runs from -72 through
    // 14 at phase 0.5 to 100, so the band is outside the label at both ends and the loop's jump
    // back is not seen.
    return -band + phase * (labelWidth + band);
}

bool ShimmeringStatusText::bandTouchesText(qreal phase) const
{
    const qreal leading = bandLeadingEdge(phase, width());
    // In an item wider than its text, the band no longer counts once it has passed the text's end.
    return leading < std::min(implicitWidth(), width()) && leading + bandWidth(width()) > 0;
}

void ShimmeringStatusText::restyle()
{
    m_drawnText = QImage();
    update();
}

void ShimmeringStatusText::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        restyle();
}

// Drawn as QPainter::drawText draws it left-aligned and centred vertically
// in the bounds, clipped to them when it does not fit, from a layout kept
// between draws.
void ShimmeringStatusText::drawText(QImage &image, const QColor &color)
{
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_laidOutDpi != image.logicalDpiY())
        layOutText(&image);
    const QRectF bounds(0, 0, width(), height());
    if (m_laidOutHeight > bounds.height() || m_laidOutWidth > bounds.width())
        painter.setClipRect(bounds, Qt::IntersectClip);
    painter.setPen(color);
    // Text taller than the item gets a negative offset and is cut evenly at top and bottom: 20 in
    // a height of 16 starts at -2.
    m_layout.draw(&painter, QPointF(0, (bounds.height() - m_laidOutHeight) / 2));
}

void ShimmeringStatusText::prepareText(qreal devicePixelRatio)
{
    // Rounded up so that a fractional size loses no edge: 50.5 wide at a ratio of 1.5 is 75.75,
    // hence 76 pixels.
    const QSize pixels(int(std::ceil(width() * devicePixelRatio)), int(std::ceil(height() * devicePixelRatio)));
    if (!m_drawnText.isNull() && m_drawnText.size() == pixels && m_drawnText.devicePixelRatio() == devicePixelRatio)
        return;
    m_drawnText = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_drawnText.setDevicePixelRatio(devicePixelRatio);
    m_coverage = m_drawnText;
    drawText(m_drawnText, m_foreground);
    // Drawn in opaque white, the alpha of each pixel is the glyph coverage alone, whatever alpha
    // m_foreground has.
    drawText(m_coverage, Qt::white);
}

// The band shows only inside the glyphs: each glyph pixel under it is
// tinted with the highlight as far as the glyph covers it.
QImage ShimmeringStatusText::frame(qreal devicePixelRatio)
{
    prepareText(devicePixelRatio);
    // Shares its pixels with the cache until the first non-const scanLine() detaches it, so the
    // cached text stays untinted.
    QImage shown = m_drawnText;
    const qreal band = bandWidth(width());
    const qreal leading = bandLeadingEdge(m_phase, width());
    const QColor highlight = highlightColor();
    const qreal highlightAlpha = highlight.alphaF();
    // The band starts and ends outside the item, so its columns are clamped to those of the image.
    const int firstColumn = std::max(0, int(std::floor(leading * devicePixelRatio)));
    const int lastColumn = std::min(shown.width() - 1, int(std::ceil((leading + band) * devicePixelRatio)));
    // Premultiplied pixels: the highlight over what is there, by the tint.
    const auto blend = [](int source, int destination, qreal tint) {
        return int(std::lround(source * tint + destination * (1 - tint)));
    };
    for (int column = firstColumn; column <= lastColumn; ++column) {
        // The centre of the pixel column is converted to item units, then to a position from 0 to
        // 1 across the band.
        const qreal opacity =
            highlightAlpha * bandOpacity(((column + 0.5) / devicePixelRatio - leading) / band, m_highlightOpacity);
        if (opacity <= 0)
            continue;
        for (int row = 0; row < shown.height(); ++row) {
            const qreal tint = opacity * qAlpha(reinterpret_cast<const QRgb *>(m_coverage.constScanLine(row))[column]) / 255.0;
            if (tint <= 0)
                continue;
            QRgb &pixel = reinterpret_cast<QRgb *>(shown.scanLine(row))[column];
            // The highlight's own alpha is already in the tint, so it enters here as opaque (255);
            // counting it again would weaken the band.
            pixel = qRgba(blend(highlight.red(), qRed(pixel), tint), blend(highlight.green(), qGreen(pixel), tint),
                          blend(highlight.blue(), qBlue(pixel), tint), blend(255, qAlpha(pixel), tint));
        }
    }
    return shown;
}

// With a threaded render loop this runs on the render thread while the main thread is blocked,
// which is why it may read the item's members.
QSGNode *ShimmeringStatusText::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(oldNode);
    if (width() <= 0 || height() <= 0 || m_text.isEmpty()) {
        // Returning null after deleting the node leaves the item with nothing in the scene.
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // Each repaint makes a new texture; owning it lets the node delete the old one when it is
        // replaced.
        node->setOwnsTexture(true);
    }
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const QImage shown = frame(ratio);
    node->setTexture(window()->createTextureFromImage(shown));
    // Pixel for pixel, as a painted item is: the image covers whole pixels
    // past a fractional size, and scaled to the size it would blur.
    node->setRect(QRectF(0, 0, shown.width() / ratio, shown.height() / ratio));
    // The source rectangle is in texture pixels, unlike the target rectangle in item units.
    node->setSourceRect(QRectF(QPointF(), shown.size()));
    return node;
}

void ShimmeringStatusText::layOutText(const QPaintDevice *device)
{
    m_laidOutDpi = device->logicalDpiY();
    m_layout.clearLayout();
    m_layout.setText(m_text);
    m_layout.setFont(QFont(m_font, device));
    m_layout.setCacheEnabled(true);
    m_layout.beginLayout();
    // Never wrapped, as drawText without a wrap flag.
    constexpr qreal unbounded = 0x01000000;
    m_laidOutHeight = 0;
    m_laidOutWidth = 0;
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        // Setting the width is what fills the line with text, so it must come before the metrics
        // are read.
        line.setLineWidth(unbounded);
        line.setPosition(QPointF(0, m_laidOutHeight));
        m_laidOutHeight += line.ascent() + line.descent();
        m_laidOutWidth = std::max(m_laidOutWidth, line.naturalTextWidth());
    }
    m_layout.endLayout();
}

void ShimmeringStatusText::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // prepareText() notices the new ratio and redraws the text at that resolution.
    if (change == ItemDevicePixelRatioHasChanged)
        update();
    // Until completion, starting is left to componentComplete(), so that the first sweep is not
    // started and counted twice.
    if (!isComponentComplete())
        return;
    if ((change == ItemVisibleHasChanged && value.boolValue) || (change == ItemSceneChange && value.window))
        startSweep();
    else if ((change == ItemVisibleHasChanged && !value.boolValue) || (change == ItemSceneChange && !value.window))
        m_animation->stop();
}

void ShimmeringStatusText::componentComplete()
{
    QQuickItem::componentComplete();
    if (isVisible() && window())
        startSweep();
}

void ShimmeringStatusText::startSweep()
{
    // start() does nothing on a running animation, so it is stopped first to begin again from
    // phase 0.
    m_animation->stop();
    m_phase = 0;
    emit phaseChanged();
    m_animation->start();
    // Counts starts of the animation, not its loops.
    ++m_sweepCount;
    emit sweepCountChanged();
}

void ShimmeringStatusText::updateImplicitSize()
{
    const QFontMetricsF metrics(m_font);
    // Even an empty text has an implicit width of 1.
    setImplicitSize(metrics.horizontalAdvance(m_text) + 1, metrics.height());
}
