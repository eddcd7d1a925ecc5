#include "Platform/VideoFrameGrab.h"

#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// The end of a very short video can be told before its frame arrives.
constexpr int lastFrameGraceMs = 2000;

// A player playing into a sink until the first frame shows, the file fails
// or the time is up.
class FrameGrab : public QObject
{
public:
    FrameGrab(int giveUpMs, std::function<void(const QImage &)> done, QObject *parent)
        : QObject(parent)
        , m_done(std::move(done))
    {
        m_player.setVideoSink(&m_sink);
        m_giveUp.setSingleShot(true);
        connect(&m_giveUp, &QTimer::timeout, this, [this] { finish({}); });
        m_giveUp.start(giveUpMs);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            if (frame.isValid())
                finish(frame.toImage());
        });
        connect(&m_player, &QMediaPlayer::errorOccurred, this, [this] { finish({}); });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia) {
                finish({});
            } else if (status == QMediaPlayer::EndOfMedia) {
                if (const QVideoFrame frame = m_sink.videoFrame(); frame.isValid())
                    finish(frame.toImage());
                else
                    m_giveUp.start(lastFrameGraceMs);
            }
        });
    }

    void start(const QString &path)
    {
        // A file that cannot be opened fails inside setSource, which ends the grab.
        m_player.setSource(QUrl::fromLocalFile(path));
        if (m_done)
            m_player.play();
    }

private:
    void finish(const QImage &frame)
    {
        if (!m_done)
            return;
        // Its own signals may be under way: the player stops being heard now.
        m_player.disconnect(this);
        m_sink.disconnect(this);
        m_giveUp.stop();
        const auto done = std::exchange(m_done, {});
        done(frame);
    }

    std::function<void(const QImage &)> m_done;
    // The player goes before the sink it plays into.
    QVideoSink m_sink;
    QMediaPlayer m_player;
    QTimer m_giveUp;
};

} // namespace

extern "C" Q_DECL_EXPORT QObject *zorvathStartVideoFrameGrab(const QString &path, int giveUpMs,
                                                             std::function<void(const QImage &)> done, QObject *parent)
{
    auto *grab = new FrameGrab(giveUpMs, std::move(done), parent);
    // A file that cannot be opened fails at once: the caller hears it on a later turn.
    QMetaObject::invokeMethod(grab, [grab, path] { grab->start(path); }, Qt::QueuedConnection);
    return grab;
}
