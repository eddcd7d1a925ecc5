#pragma once

#include <QCache>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QSize>
#include <QString>

// Symbols drawn at a pixel size in one colour, for the life of the process,
// so the rows of a long list that show one symbol parse and draw its SVG
// once. Safe from the render thread, which paints the symbol items.
class SymbolImageCache
{
public:
    // One drawing of a symbol: the SVG file, the image's size in pixels, its
    // device pixel ratio and the colour.
    struct Drawing
    {
        QString svgPath;
        QSize pixelSize;
        qreal devicePixelRatio = 1.0;
        QColor color;
        bool operator==(const Drawing &) const = default;
    };

    // The process's one cache, made at the first lookup.
    static SymbolImageCache &shared();

    // The SVG file drawn into `pixelSize`, keeping its aspect, in `color`;
    // `devicePixelRatio` is set on the image.
    QImage image(const QString &svgPath, QSize pixelSize, qreal devicePixelRatio, const QColor &color);
    // Draws `drawing` into the cache ahead of its first lookup, outside the
    // lock, so the painting threads wait for no drawing of it; not recorded.
    void prepare(const Drawing &drawing);
    // Whether `drawing` is drawn and kept.
    bool holds(const Drawing &drawing) const;

    // From now on, keeps the distinct drawings looked up, in their order, up
    // to `limit` of them.
    void startRecording(qsizetype limit);
    // The drawings looked up since recording started, which then stops.
    QList<Drawing> takeRecording();

private:
    static QString key(const QString &svgPath, QSize pixelSize, qreal devicePixelRatio, const QColor &color);
    static QImage render(const QString &svgPath, QSize pixelSize, qreal devicePixelRatio, const QColor &color);
    void record(const QString &key, const Drawing &drawing);

    // About 4 MB of drawn symbols; the cost is the image's size in bytes.
    static constexpr qsizetype maxCostBytes = 4 * 1024 * 1024;

    mutable QMutex m_mutex;
    QCache<QString, QImage> m_cache{maxCostBytes};
    bool m_recording = false;
    qsizetype m_recordLimit = 0;
    QSet<QString> m_recordedKeys;
    QList<Drawing> m_recorded;
};
