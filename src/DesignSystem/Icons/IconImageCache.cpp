/*
 * Serves decoded icons from a byte-limited cache behind one mutex, decoding a local file on a
 * miss.
 */
#include "DesignSystem/Icons/IconImageCache.h"

#include <QImageReader>
#include <QMutexLocker>

IconImageCache::IconImageCache(qsizetype maxBytes)
{
    m_cache.setMaxCost(maxBytes);
}

IconImageCache &IconImageCache::shared()
{
    static IconImageCache cache;
    return cache;
}

QImage IconImageCache::image(const QUrl &fileURL)
{
    // Held while decoding, so rows sharing one file read it once.
    const QMutexLocker locker(&m_mutex);
    if (const QImage *cached = m_cache.object(fileURL))
        return *cached;
    QImage decoded = decode(fileURL);
    // The cache owns the heap copy and may delete it during the insert if its cost exceeds the
    // limit, so the caller gets the local image instead.
    if (!decoded.isNull())
        m_cache.insert(fileURL, new QImage(decoded), decoded.sizeInBytes());
    return decoded;
}

QImage IconImageCache::decode(const QUrl &fileURL)
{
    if (!fileURL.isLocalFile())
        return {};
    QImageReader reader(fileURL.toLocalFile());
    const QSize size = reader.size();
    // Larger pictures shrink with their aspect kept: 512 by 256 becomes 128 by 64. Small SVGs are
    // scaled up to the same side, while small pictures of other formats keep their size.
    if (size.isValid() && (size.width() > decodedSide || size.height() > decodedSide))
        reader.setScaledSize(size.scaled(decodedSide, decodedSide, Qt::KeepAspectRatio));
    else if (reader.format() == "svg" || reader.format() == "svgz")
        reader.setScaledSize(size.isValid() ? size.scaled(decodedSide, decodedSide, Qt::KeepAspectRatio)
                                            : QSize(decodedSide, decodedSide));
    return reader.read();
}
