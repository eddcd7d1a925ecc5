#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QUrl>

// Decoded catalog icons (plugins, skills) by file URL. Only a decoded image is
// kept: a missing or unreadable file is read again next time. The images kept
// hold at most `maxBytes` between them, the least recently asked for going
// first (a catalog of a thousand icons scrolled through would otherwise keep
// 64 KB for each for the life of the process). Safe from the image loader's
// threads.
class IconImageCache
{
public:
    // About 256 icons at their largest.
    static constexpr qsizetype defaultMaxBytes = 16 * 1024 * 1024;

    explicit IconImageCache(qsizetype maxBytes = defaultMaxBytes);

    // The process's one cache, made at the first lookup.
    static IconImageCache &shared();

    // The cached image of the URL, else the file decoded (and kept when that
    // worked); a null image when it cannot be read.
    QImage image(const QUrl &fileURL);

    // Icons are drawn at most this large; bigger pictures are scaled down once.
    static constexpr int decodedSide = 128;

private:
    static QImage decode(const QUrl &fileURL);

    QMutex m_mutex;
    QCache<QUrl, QImage> m_cache;
};
