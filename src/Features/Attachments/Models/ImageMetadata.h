#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The pixel size of an image file; both sides are above 0.
struct ImageMetadata
{
    qint64 width = 0;
    qint64 height = 0;

    qint64 pixels() const { return width * height; }

    // Read from the file's header through the image plugins; nothing is decoded.
    static std::optional<ImageMetadata> read(const QString &path);
};
