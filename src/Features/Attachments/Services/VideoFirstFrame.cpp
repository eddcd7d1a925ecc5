#include "Features/Attachments/Services/VideoFirstFrame.h"

#include "Platform/VideoFrameGrab.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QQueue>
#include <QSet>

namespace {

// About a hundred frames of the largest size.
constexpr qsizetype cacheBytes = 100 * VideoFirstFrame::maximumSize.width() * VideoFirstFrame::maximumSize.height() * 4;
// A decoder that neither shows a frame nor fails (a file without a video
// track, a stalled backend) gives up its place after this long.
constexpr int giveUpMs = 15000;

QImage fitted(const QImage &frame)
{
    if (frame.width() <= VideoFirstFrame::maximumSize.width() && frame.height() <= VideoFirstFrame::maximumSize.height())
        return frame;
    return frame.scaled(VideoFirstFrame::maximumSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Lives on the decoding thread and decodes one file after another.
class VideoFirstFrame::Worker : public QObject
{
public:
    explicit Worker(VideoFirstFrame *owner)
        : m_owner(owner)
    {
    }

    void enqueue(const QString &path, const QString &key)
    {
        if (m_waiting.contains(key))
            return;
        m_waiting.insert(key);
        m_queue.enqueue({path, key});
        startNext();
    }

private:
    struct Job
    {
        QString path;
        QString key;
    };

    void startNext()
    {
        while (!m_grab && !m_queue.isEmpty()) {
            m_job = m_queue.dequeue();
            m_grab = VideoFrameGrab::start(m_job.path, giveUpMs, [this](const QImage &frame) { finish(frame); }, this);
            // Without the multimedia module no file can be decoded.
            if (!m_grab)
                finish({});
        }
    }

    void finish(const QImage &frame)
    {
        // Its own signals may be under way: it goes once they are done.
        if (m_grab)
            m_grab->deleteLater();
        m_grab = nullptr;
        m_waiting.remove(m_job.key);
        m_owner->store(m_job.path, m_job.key, frame.isNull() ? QImage() : fitted(frame));
        startNext();
    }

    VideoFirstFrame *m_owner;
    QQueue<Job> m_queue;
    QSet<QString> m_waiting;
    Job m_job;
    QPointer<QObject> m_grab;
};

VideoFirstFrame::VideoFirstFrame(QObject *parent)
    : QObject(parent)
    , m_frames(cacheBytes)
{
    m_thread.setObjectName(QStringLiteral("VideoFirstFrame"));
    m_worker = new Worker(this);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

VideoFirstFrame::~VideoFirstFrame()
{
    m_thread.quit();
    m_thread.wait();
}

QString VideoFirstFrame::keyOf(const QString &path)
{
    const QFileInfo info(path);
    return info.absoluteFilePath() + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n')
         + QString::number(info.lastModified().toMSecsSinceEpoch());
}

std::optional<QImage> VideoFirstFrame::cached(const QString &path) const
{
    const QString key = keyOf(path);
    const QMutexLocker locked(&m_lock);
    if (const QImage *frame = m_frames.object(key))
        return *frame;
    return std::nullopt;
}

void VideoFirstFrame::request(const QString &path)
{
    if (cached(path))
        return;
    const QString key = keyOf(path);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, path, key] { worker->enqueue(path, key); });
}

void VideoFirstFrame::store(const QString &path, const QString &key, const QImage &frame)
{
    {
        const QMutexLocker locked(&m_lock);
        m_frames.insert(key, new QImage(frame), qMax<qsizetype>(1, frame.sizeInBytes()));
    }
    Q_EMIT grabbed(path, frame);
}
