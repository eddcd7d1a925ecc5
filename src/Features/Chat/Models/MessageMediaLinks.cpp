/*
 * Pulls absolute media paths out of free text with one shared expression, then turns those that
 * exist on disk into file URLs. The text scan touches no files; the disk is consulted in the last
 * step.
 */
#include "Features/Chat/Models/MessageMediaLinks.h"

#include <QFileInfo>

namespace MessageMediaLinks {

const QRegularExpression &mediaFileRegex()
{
    static const QRegularExpression expression = [] {
        const QString extensions = QStringLiteral("mp4|mov|avi|mkv|webm|m4v"
                                                  "|mp3|wav|m4a|aac|flac|ogg|wma|aiff"
                                                  "|jpg|jpeg|png|gif|bmp|webp|heic|tiff");
        // The lookahead demands an ending without consuming it, so "See /tmp/clip.mov." yields
        // "/tmp/clip.mov", while "/tmp/clip.movx" yields nothing.
        const QString pattern = QStringLiteral(R"((/[^\s"'`<>()\[\]]+\.(?:%1))(?=[\s"'`.,;:!?)\]\n]|$))").arg(extensions);
        return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::MultilineOption);
    }();
    return expression;
}

QStringList matchedPaths(const QString &text)
{
    QStringList paths;
    const QRegularExpression &expression = mediaFileRegex();
    if (!expression.isValid())
        return paths;
    for (auto it = expression.globalMatch(text); it.hasNext();)
        paths.append(it.next().captured(1));
    return paths;
}

QList<QUrl> scanMediaUrls(const QString &text)
{
    QList<QUrl> urls;
    for (const QString &path : matchedPaths(text)) {
        const QUrl url = QUrl::fromLocalFile(path);
        // Checking the list first spares a disk lookup for a path already accepted.
        if (!urls.contains(url) && QFileInfo(path).isFile())
            urls.append(url);
    }
    return urls;
}

} // namespace MessageMediaLinks
