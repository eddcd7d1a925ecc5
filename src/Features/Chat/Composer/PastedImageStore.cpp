#include "Features/Chat/Composer/PastedImageStore.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace PastedImageStore {

QString folder()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("uploads"));
}

std::expected<QString, QString> write(const QImage &image, const QString &folder, qint64 nowMs)
{
    if (image.isNull())
        return std::unexpected(QStringLiteral("the clipboard image could not be read"));
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::unexpected(QStringLiteral("the image could not be encoded as PNG"));
    const QString path = QDir(folder).filePath(QStringLiteral("paste_%1.png").arg(nowMs));
    if (const auto written = AtomicJsonFile::writeBytes(path, png); !written)
        return std::unexpected(QStringLiteral("the image could not be written as PNG: ") + written.error());
    return path;
}

int removeOlderThan(const QString &folder, const QDateTime &cutoff)
{
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("paste_*.png")}, QDir::Files);
    for (const QFileInfo &file : files) {
        if (file.lastModified() < cutoff && QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace PastedImageStore
