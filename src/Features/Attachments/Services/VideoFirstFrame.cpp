#include "Features/Attachments/Services/VideoFirstFrame.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// About a hundred frames of the largest size.
constexpr qsizetype cacheBytes = 100 * VideoFirstFrame::maximumSize.width() * VideoFirstFrame::maximumSize.height() * 4;
// A decoder that neither shows a frame nor fails (a file without a video
// track, a stalled backend) gives up its place after this long.
constexpr int giveUpMs = 15000;
// The end of a very short video can be told before its frame arrives.
constexpr int lastFrameGraceMs = 2000;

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
        if (m_player || m_queue.isEmpty())
            return;
        m_job = m_queue.dequeue();
        auto *player = new QMediaPlayer(this);
        m_player = player;
        auto *sink = new QVideoSink(player);
        player->setVideoSink(sink);
        connect(sink, &QVideoSink::videoFrameChanged, player, [this](const QVideoFrame &frame) {
            if (frame.isValid())
                finish(frame.toImage());
        });
        auto *giveUp = new QTimer(player);
        giveUp->setSingleShot(true);
        connect(giveUp, &QTimer::timeout, player, [this] { finish({}); });
        giveUp->start(giveUpMs);
        connect(player, &QMediaPlayer::errorOccurred, player, [this] { finish({}); });
        connect(player, &QMediaPlayer::mediaStatusChanged, player, [this, sink, giveUp](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia) {
                finish({});
            } else if (status == QMediaPlayer::EndOfMedia) {
                if (const QVideoFrame frame = sink->videoFrame(); frame.isValid())
                    finish(frame.toImage());
                else
                    giveUp->start(lastFrameGraceMs);
            }
        });
        // A file that cannot be opened fails inside setSource, which ends the job.
        player->setSource(QUrl::fromLocalFile(m_job.path));
        if (m_player == player)
            player->play();
    }

    void finish(const QImage &frame)
    {
        if (!m_player)
            return;
        QMediaPlayer *player = m_player;
        m_player = nullptr;
        // Its own signals may be under way: it goes once they are done.
        player->disconnect();
        player->videoSink()->disconnect();
        player->deleteLater();
        m_waiting.remove(m_job.key);
        m_owner->store(m_job.path, m_job.key, frame.isNull() ? QImage() : fitted(frame));
        startNext();
    }

    VideoFirstFrame *m_owner;
    QQueue<Job> m_queue;
    QSet<QString> m_waiting;
    Job m_job;
    QPointer<QMediaPlayer> m_player;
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
