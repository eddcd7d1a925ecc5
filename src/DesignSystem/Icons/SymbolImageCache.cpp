/*
 * Renders SVG symbols as images in one colour and keeps them under a key made of path, pixel size,
 * ratio and colour. A lookup through image draws a missing symbol while holding the mutex, whereas
 * prepare draws between two short locked sections. The same mutex guards the recording, which is
 * fed by image alone.
 */
#include "DesignSystem/Icons/SymbolImageCache.h"

#include <QMutexLocker>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>
#include <utility>

SymbolImageCache &SymbolImageCache::shared()
{
    static SymbolImageCache cache;
    return cache;
}

// Every input of render is part of the key. The moon at 32 by 32, ratio 2, in opaque black gives
// ":/Symbols/moon.svg|32x32|2|ff000000".
QString SymbolImageCache::key(const QString &svgPath, QSize pixelSize, qreal devicePixelRatio, const QColor &color)
{
    return QStringLiteral("%1|%2x%3|%4|%5")
        .arg(svgPath)
        .arg(pixelSize.width())
        .arg(pixelSize.height())
        .arg(devicePixelRatio)
        .arg(color.rgba64().toArgb32(), 8, 16);
}

QImage SymbolImageCache::image(const QString &svgPath, QSize pixelSize, qreal devicePixelRatio, const QColor &color)
{
    const QString cacheKey = key(svgPath, pixelSize, devicePixelRatio, color);
    const QMutexLocker locker(&m_mutex);
    // Comes before the cache check so that hits count as well; otherwise drawings made ahead by
    // prepare would be absent from the recording.
    if (m_recording)
        record(cacheKey, {svgPath, pixelSize, devicePixelRatio, color});
    if (const QImage *cached = m_cache.object(cacheKey))
        return *cached;
    QImage drawn = render(svgPath, pixelSize, devicePixelRatio, color);
    // An empty size renders to a null image of 0 bytes; the minimum cost of 1 still counts it. The
    // insert may evict entries, so the local image is returned.
    m_cache.insert(cacheKey, new QImage(drawn), qMax<qsizetype>(1, drawn.sizeInBytes()));
    return drawn;
}

void SymbolImageCache::prepare(const Drawing &drawing)
{
    const QString cacheKey = key(drawing.svgPath, drawing.pixelSize, drawing.devicePixelRatio, drawing.color);
    {
        const QMutexLocker locker(&m_mutex);
        if (m_cache.contains(cacheKey))
            return;
    }
    auto drawn = std::make_unique<QImage>(
        render(drawing.svgPath, drawing.pixelSize, drawing.devicePixelRatio, drawing.color));
    // Taken before the insert call, where release() could otherwise be evaluated first and leave
    // the pointer null.
    const qsizetype cost = qMax<qsizetype>(1, drawn->sizeInBytes());
    const QMutexLocker locker(&m_mutex);
    // Another thread may have drawn the same key while the lock was free. Its image then stays,
    // and the unique_ptr frees this one.
    if (!m_cache.contains(cacheKey))
        m_cache.insert(cacheKey, drawn.release(), cost);
}

bool SymbolImageCache::holds(const Drawing &drawing) const
{
    const QString cacheKey = key(drawing.svgPath, drawing.pixelSize, drawing.devicePixelRatio, drawing.color);
    const QMutexLocker locker(&m_mutex);
    return m_cache.contains(cacheKey);
}

void SymbolImageCache::startRecording(qsizetype limit)
{
    const QMutexLocker locker(&m_mutex);
    m_recording = true;
    m_recordLimit = limit;
    m_recordedKeys.clear();
    m_recorded.clear();
}

QList<SymbolImageCache::Drawing> SymbolImageCache::takeRecording()
{
    const QMutexLocker locker(&m_mutex);
    m_recording = false;
    m_recordedKeys.clear();
    return std::exchange(m_recorded, {});
}

void SymbolImageCache::record(const QString &key, const Drawing &drawing)
{
    // Runs under the lock taken by image and must not lock again, since the mutex is not
    // recursive. Repeats do not count towards the limit.
    if (m_recorded.size() >= m_recordLimit || m_recordedKeys.contains(key))
        return;
    m_recordedKeys.insert(key);
    m_recorded.append(drawing);
}

QImage SymbolImageCache::render(const QString &svgPath, QSize pixelSize, qreal devicePixelRatio, const QColor &color)
{
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds uninitialised pixels, and any left over would be tinted along with the
    // symbol.
    image.fill(Qt::transparent);
    // The painter works in logical units once the ratio is set: 32 pixels at ratio 2 are 16 units.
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
