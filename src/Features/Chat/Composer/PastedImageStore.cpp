/*
 * Turns a pasted image into a file and hands back its path, or an error text when there is nothing
 * to write or the write fails. A PNG encoding of the decoded image is tried first, and the raw
 * clipboard bytes are used when that yields nothing.
 */
#include "Features/Chat/Composer/PastedImageStore.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"

#include <QBuffer>
#include <QDir>

namespace PastedImageStore {

namespace {

QByteArray encodedAsPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    // A null image, a failed open and a failed encode all end as empty bytes, so the caller has
    // one case to test.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

} // namespace

QString folder()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("uploads"));
}

std::expected<QString, QString> write(const QImage &image, const QByteArray &clipboardBytes, const QString &folder,
                                      qint64 nowMs)
{
    QByteArray bytes = encodedAsPng(image);
    if (bytes.isEmpty())
        bytes = clipboardBytes;
    if (bytes.isEmpty())
        return std::unexpected(QStringLiteral("the clipboard holds no image data"));
    // The time stamp is what tells pastes apart: nowMs 1500 gives "paste_1500.png".
    const QString path = QDir(folder).filePath(QStringLiteral("paste_%1.png").arg(nowMs));
    if (const auto written = AtomicJsonFile::writeBytes(path, bytes); !written)
        return std::unexpected(QStringLiteral("the image could not be written: ") + written.error());
    return path;
}

} // namespace PastedImageStore
