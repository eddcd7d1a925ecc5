#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

// Local media files an answer names by absolute path ("/tmp/clip.mov"), so the
// bubble can play them inline.
namespace MessageMediaLinks {

// Built once; case-insensitive, and the end of every line ends a path.
const QRegularExpression &mediaFileRegex();
// Every matched path, in order, duplicates kept.
QStringList matchedPaths(const QString &text);
// The matched paths that exist as files, first appearance first, each once.
QList<QUrl> scanMediaUrls(const QString &text);

} // namespace MessageMediaLinks
