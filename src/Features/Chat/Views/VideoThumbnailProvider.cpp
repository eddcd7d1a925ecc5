/*
 * Serves the first frame of a local video as an asynchronous QML image. The file path travels
 * inside the image URL: imageSource() encodes it, filePath() decodes it, and each request gets a
 * response object that waits for its frame. All responses share the provider's one
 * VideoFirstFrame, so each must pick its own file out of the common signal.
 */
#include "Features/Chat/Views/VideoThumbnailProvider.h"

#include <QMutex>
#include <QQmlEngine>
#include <QQuickTextureFactory>

namespace {

// File paths may hold any character; the id carries them encoded.
constexpr auto idEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Answers one image request once the frame of its file is known.
class FrameResponse : public QQuickImageResponse
{
public:
    FrameResponse(VideoFirstFrame &frames, const QString &path, const QSize &requestedSize)
        : m_path(path)
        , m_requestedSize(requestedSize)
    {
        // Queued: the frame comes from the decoding thread, and a response
        // the view drops meanwhile is disconnected with its pending calls.
        connect(&frames, &VideoFirstFrame::grabbed, this, [this](const QString &grabbedPath, const QImage &frame) {
            // The signal reports the frames of other requests too.
            if (grabbedPath == m_path)
                answer(frame);
        }, Qt::QueuedConnection);
        // The connection is made before the request so that a quick result is not missed. A kept
        // frame is answered through the event loop as well, because nobody can be connected to
        // finished() while the constructor runs.
        if (const std::optional<QImage> kept = frames.cached(path))
            QMetaObject::invokeMethod(this, [this, frame = *kept] { answer(frame); }, Qt::QueuedConnection);
        else
            frames.request(path);
    }

    QQuickTextureFactory *textureFactory() const override
    {
        const QMutexLocker locked(&m_lock);
        return QQuickTextureFactory::textureFactoryForImage(m_frame);
    }

    QString errorString() const override
    {
        const QMutexLocker locked(&m_lock);
        return m_error;
    }

private:
    void answer(const QImage &frame)
    {
        // The same file can be grabbed again for another response; this one must finish only once.
        if (m_answered)
            return;
        m_answered = true;
        {
            // The lock ends before finished() is emitted, since a receiver may call
            // textureFactory() at once and the mutex is not recursive.
            const QMutexLocker locked(&m_lock);
            if (frame.isNull())
                m_error = QStringLiteral("The video's first frame could not be decoded");
            else if (m_requestedSize.isValid() && !m_requestedSize.isEmpty())
                m_frame = frame.scaled(m_requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            else
                m_frame = frame;
        }
        Q_EMIT finished();
    }

    const QString m_path;
    const QSize m_requestedSize;
    mutable QMutex m_lock;
    QImage m_frame;
    QString m_error;
    bool m_answered = false;
};

} // namespace

QQuickImageResponse *VideoThumbnailProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    return new FrameResponse(m_frames, filePath(id), requestedSize);
}

void VideoThumbnailProvider::install(QQmlEngine &engine)
{
    // The engine takes ownership of the provider.
    if (!engine.imageProvider(providerId))
        engine.addImageProvider(providerId, new VideoThumbnailProvider);
}

QString VideoThumbnailProvider::imageSource(const QUrl &fileUrl)
{
    if (!fileUrl.isLocalFile())
        return QString();
    // The URL-safe alphabet has no slash or plus, so a path cannot break up the image URL.
    return QStringLiteral("image://") + providerId + QLatin1Char('/')
         + QString::fromLatin1(fileUrl.toLocalFile().toUtf8().toBase64(idEncoding));
}

QString VideoThumbnailProvider::filePath(const QString &id)
{
    return QString::fromUtf8(QByteArray::fromBase64(id.toLatin1(), idEncoding));
}
