#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QUrl>

// Decoded catalog icons (plugins, skills) by file URL, for the life of the
// process. Only a decoded image is kept: a missing or unreadable file is read
// again next time. Entries cost nothing, so none is ever dropped. Safe from
// the image loader's threads.
class IconImageCache
{
public:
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
