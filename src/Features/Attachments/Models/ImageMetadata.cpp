/*
 * Turns the size QImageReader reports into metadata, mapping its invalid -1 by -1 answer for
 * unreadable files to nullopt.
 */
#include "Features/Attachments/Models/ImageMetadata.h"

#include <QImageReader>

std::optional<ImageMetadata> ImageMetadata::read(const QString &path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    return ImageMetadata{size.width(), size.height()};
}
