/*
 * Renders the logo into an image on a worker and paints that image. A change of size, scene, pixel
 * ratio or visibility leads to startDrawing, which starts a render unless one of the wanted size
 * is under way or done. The paint then collects the result, and renders on the spot if its size
 * does not fit. Sizes are compared in device pixels.
 */
#include "App/AppLogo.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <QtConcurrent/QtConcurrentRun>

AppLogo::AppLogo(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QImage AppLogo::render(QSize pixelSize, qreal devicePixelRatio)
{
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QString::fromLatin1(resourcePath));
    // An invalid SVG still yields a transparent image of the wanted size, which paint accepts
    // instead of rendering again.
    if (!renderer.isValid() || pixelSize.isEmpty())
        return image;
    QSizeF fitted = renderer.viewBoxF().size();
    // A view box of 200 by 100 in 64 by 64 pixels becomes 64 by 32, drawn 16 pixels down.
    fitted.scale(QSizeF(pixelSize), Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF((pixelSize.width() - fitted.width()) / 2,
                                             (pixelSize.height() - fitted.height()) / 2), fitted));
    painter.end();
    // Set after painting, since the painter would otherwise scale the offsets above, which are
    // already in device pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

void AppLogo::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        startDrawing();
}

void AppLogo::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged || change == ItemVisibleHasChanged)
        startDrawing();
}

qreal AppLogo::devicePixelRatio() const
{
    return window() ? window()->devicePixelRatio() : 1.0;
}

QSize AppLogo::pixelSize() const
{
    return (size() * devicePixelRatio()).toSize();
}

void AppLogo::startDrawing()
{
    // A hidden logo (the sign-in gate behind a signed-in start) is drawn
    // when it shows, if ever.
    const QSize wanted = pixelSize();
    if (wanted.isEmpty() || !window() || !isVisible())
        return;
    // A drawing under way counts before m_drawn, because the next paint replaces m_drawn with it.
    const bool drawnAlready = m_drawing.isValid() ? m_drawingSize == wanted : m_drawn.size() == wanted;
    if (drawnAlready)
        return;
    // A drawing at an older size runs out on its own; its image is dropped.
    m_drawingSize = wanted;
    m_drawing = QtConcurrent::run(&AppLogo::render, wanted, devicePixelRatio());
}

void AppLogo::paint(QPainter *painter)
{
    const QSize wanted = pixelSize();
    if (wanted.isEmpty())
        return;
    if (m_drawing.isValid()) {
        // Waits for the worker if it is not done yet.
        m_drawn = m_drawing.result();
        m_drawing = {};
        m_drawingSize = {};
    }
    if (m_drawn.size() != wanted)
        m_drawn = render(wanted, devicePixelRatio());
    painter->drawImage(QRectF(QPointF(0, 0), size()), m_drawn);
}
