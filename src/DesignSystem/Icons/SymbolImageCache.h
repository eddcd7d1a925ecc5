#pragma once

#include <QCache>
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>

// Symbols drawn at a pixel size in one colour, for the life of the process,
// so the rows of a long list that show one symbol parse and draw its SVG
// once. Safe from the render thread, which paints the symbol items.
class SymbolImageCache
{
public:
    // The process's one cache, made at the first lookup.
    static SymbolImageCache &shared();

    // The SVG file drawn into `pixelSize`, keeping its aspect, in `color`;
    // `devicePixelRatio` is set on the image.
    QImage image(const QString &svgPath, QSize pixelSize, qreal devicePixelRatio, const QColor &color);

private:
    static QImage render(const QString &svgPath, QSize pixelSize, qreal devicePixelRatio, const QColor &color);

    // About 4 MB of drawn symbols; the cost is the image's size in bytes.
    static constexpr qsizetype maxCostBytes = 4 * 1024 * 1024;

    QMutex m_mutex;
    QCache<QString, QImage> m_cache{maxCostBytes};
};
