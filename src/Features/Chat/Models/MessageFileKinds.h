#pragma once

#include <QString>
#include <QUrl>

// How a file named in a message is drawn: the timeline chip's kind and icon,
// the composer card's icon and type label, the file chip's symbol, and the
// inline players' time text.
namespace MessageFileKinds {

enum class ThumbnailKind { Image, Video, Audio, Other };

ThumbnailKind thumbnailKind(const QUrl &url);
QString thumbnailIcon(const QUrl &url);

// A missing file with an image extension counts as an image; a folder never does.
bool previewIsImage(const QUrl &url);
QString previewIcon(const QUrl &url);
// "FOLDER", "FILE" for no extension, else the extension upper-cased ("GZ").
QString previewTypeLabel(const QUrl &url);

// Symbol of a file chip under an answer, by the path's last extension.
QString fileChipIcon(const QString &path);

// "m:ss" with unbounded minutes; "0:00" for negative, infinite or NaN.
QString mediaTime(double seconds);

} // namespace MessageFileKinds
