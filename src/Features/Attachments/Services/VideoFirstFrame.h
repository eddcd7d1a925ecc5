#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThread>

#include <optional>

// The first frame of local videos, decoded by Qt Multimedia (a QMediaPlayer
// into a QVideoSink, in a module loaded with the first video) on a thread of its own, one video at a time, and kept
// per file: a file that is replaced is decoded again. A file that cannot be
// decoded is kept as a null image, so it is not tried again either.
class VideoFirstFrame : public QObject
{
    Q_OBJECT

public:
    // Twice the video card's size; a frame is scaled down to fit, proportions kept.
    static constexpr QSize maximumSize{560, 360};

    explicit VideoFirstFrame(QObject *parent = nullptr);
    ~VideoFirstFrame() override;

    // The frame kept for the file; none before it was grabbed. Any thread.
    std::optional<QImage> cached(const QString &path) const;
    // Starts grabbing the file's frame unless it is kept or under way;
    // `grabbed` tells when it is done. Any thread.
    void request(const QString &path);

Q_SIGNALS:
    // From the decoding thread; a null frame when the file could not be decoded.
    void grabbed(const QString &path, const QImage &frame);

private:
    class Worker;

    static QString keyOf(const QString &path);
    void store(const QString &path, const QString &key, const QImage &frame);

    mutable QMutex m_lock;
    QCache<QString, QImage> m_frames;
    QThread m_thread;
    Worker *m_worker = nullptr;
};
