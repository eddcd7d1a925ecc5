#pragma once

#include "Features/Attachments/Services/VideoFirstFrame.h"

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

// Hands the first frames of local videos to QML images
// ("image://videoframes/…"); an image whose file cannot be decoded fails to
// load, and its view shows what it shows without one.
class VideoThumbnailProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // Adds the provider to the engine once.
    static void install(QQmlEngine &engine);
    // The image source of a local video file; empty for any other URL.
    static QString imageSource(const QUrl &fileUrl);
    static QString filePath(const QString &id);

    static inline const QString providerId = QStringLiteral("videoframes");

private:
    VideoFirstFrame m_frames;
};
