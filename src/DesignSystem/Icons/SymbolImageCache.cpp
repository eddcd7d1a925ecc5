#include "DesignSystem/Icons/SymbolImageCache.h"

#include <QMutexLocker>
#include <QPainter>
#include <QSvgRenderer>

SymbolImageCache &SymbolImageCache::shared()
{
    static SymbolImageCache cache;
    return cache;
}

QImage SymbolImageCache::image(const QString &svgPath, QSize pixelSize, qreal devicePixelRatio, const QColor &color)
{
    const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                            .arg(svgPath)
                            .arg(pixelSize.width())
                            .arg(pixelSize.height())
                            .arg(devicePixelRatio)
                            .arg(color.rgba64().toArgb32(), 8, 16);
    const QMutexLocker locker(&m_mutex);
    if (const QImage *cached = m_cache.object(key))
        return *cached;
    QImage drawn = render(svgPath, pixelSize, devicePixelRatio, color);
    m_cache.insert(key, new QImage(drawn), qMax<qsizetype>(1, drawn.sizeInBytes()));
    return drawn;
}

QImage SymbolImageCache::render(const QString &svgPath, QSize pixelSize, qreal devicePixelRatio, const QColor &color)
{
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    const QRectF area(QPointF(0, 0), QSizeF(pixelSize) / devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer(svgPath);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter, area);
    // Keep the drawing's shape, take the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(area, color);
    return image;
}
