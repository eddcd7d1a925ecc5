/*
 * Carries an icon's file URL through a QML image source and back. imageSource encodes the URL into
 * the id, and requestImage decodes it with fileURL and takes the picture from the shared icon
 * cache. Both directions must use the same idEncoding, or the decoded id no longer names the file.
 */
#include "Features/CatalogKit/Views/CatalogIconImageProvider.h"

#include "DesignSystem/Icons/IconImageCache.h"

#include <QQmlEngine>

namespace {
// File paths may hold any character; the id carries them encoded.
constexpr auto idEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

CatalogIconImageProvider::CatalogIconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage CatalogIconImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QImage image = IconImageCache::shared().image(fileURL(id));
    // A null image is passed on unscaled. The aspect ratio is kept, so a 100×50 icon asked for at
    // 32×32 comes back as 32×16.
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

void CatalogIconImageProvider::install(QQmlEngine &engine)
{
    // The engine takes ownership of the provider, so nothing here deletes it.
    if (!engine.imageProvider(providerId))
        engine.addImageProvider(providerId, new CatalogIconImageProvider);
}

QString CatalogIconImageProvider::imageSource(const QUrl &fileURL)
{
    if (fileURL.isEmpty())
        return QString();
    return QStringLiteral("image://") + providerId + QLatin1Char('/')
        + QString::fromLatin1(fileURL.toString(QUrl::FullyEncoded).toUtf8().toBase64(idEncoding));
}

QUrl CatalogIconImageProvider::fileURL(const QString &id)
{
    return QUrl(QString::fromUtf8(QByteArray::fromBase64(id.toLatin1(), idEncoding)), QUrl::StrictMode);
}
