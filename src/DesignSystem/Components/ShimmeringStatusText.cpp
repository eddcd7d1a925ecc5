#include "DesignSystem/Components/ShimmeringStatusText.h"

#include "DesignSystem/AppAppearance/AppAppearance.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

ShimmeringStatusText::ShimmeringStatusText(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_animation(new QVariantAnimation(this))
{
    setAcceptedMouseButtons(Qt::NoButton);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setLoopCount(-1);
    m_animation->setDuration(int(m_duration * 1000));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
        emit phaseChanged();
    });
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
    m_laidOutDpi = 0;
    updateImplicitSize();
    update();
    emit textChanged();
}

void ShimmeringStatusText::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    m_laidOutDpi = 0;
    updateImplicitSize();
    update();
    emit fontChanged();
}

void ShimmeringStatusText::setForegroundStyle(const QColor &color)
{
    if (m_foreground == color)
        return;
    m_foreground = color;
    update();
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
    return std::max(0.72 * labelWidth, 36.0);
}

qreal ShimmeringStatusText::bandLeadingEdge(qreal phase, qreal labelWidth)
{
    const qreal band = bandWidth(labelWidth);
    return -band + phase * (labelWidth + band);
}

// Drawn as QPainter::drawText draws it left-aligned and centred vertically
// in the bounds, clipped to them when it does not fit, from a layout kept
// between paints.
void ShimmeringStatusText::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::TextAntialiasing);
    if (m_laidOutDpi != painter->device()->logicalDpiY())
        layOutText(painter->device());
    const QRectF bounds(0, 0, width(), height());
    const QPointF origin(0, (bounds.height() - m_laidOutHeight) / 2);
    if (m_laidOutHeight > bounds.height() || m_laidOutWidth > bounds.width())
        painter->setClipRect(bounds, Qt::IntersectClip);
    painter->setPen(m_foreground);
    m_layout.draw(painter, origin);

    const qreal band = bandWidth(width());
    const qreal leading = bandLeadingEdge(m_phase, width());
    QLinearGradient gradient(leading, 0, leading + band, 0);
    const QColor highlight = highlightColor();
    const auto tint = [&highlight](qreal opacity) {
        QColor color = highlight;
        color.setAlphaF(float(highlight.alphaF() * opacity));
        return color;
    };
    gradient.setColorAt(0, tint(0));
    gradient.setColorAt(0.35, tint(0.1));
    gradient.setColorAt(0.5, tint(m_highlightOpacity));
    gradient.setColorAt(0.65, tint(0.1));
    gradient.setColorAt(1, tint(0));
    gradient.setSpread(QGradient::PadSpread);
    // The band shows only inside the glyphs: the text is drawn again with
    // the gradient as its pen.
    painter->setPen(QPen(QBrush(gradient), 1));
    m_layout.draw(painter, origin);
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
        line.setLineWidth(unbounded);
        line.setPosition(QPointF(0, m_laidOutHeight));
        m_laidOutHeight += line.ascent() + line.descent();
        m_laidOutWidth = std::max(m_laidOutWidth, line.naturalTextWidth());
    }
    m_layout.endLayout();
}

void ShimmeringStatusText::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (!isComponentComplete())
        return;
    if ((change == ItemVisibleHasChanged && value.boolValue) || (change == ItemSceneChange && value.window))
        startSweep();
    else if ((change == ItemVisibleHasChanged && !value.boolValue) || (change == ItemSceneChange && !value.window))
        m_animation->stop();
}

void ShimmeringStatusText::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    if (isVisible() && window())
        startSweep();
}

void ShimmeringStatusText::startSweep()
{
    m_animation->stop();
    m_phase = 0;
    emit phaseChanged();
    m_animation->start();
    ++m_sweepCount;
    emit sweepCountChanged();
}

void ShimmeringStatusText::updateImplicitSize()
{
    const QFontMetricsF metrics(m_font);
    setImplicitSize(metrics.horizontalAdvance(m_text) + 1, metrics.height());
}
