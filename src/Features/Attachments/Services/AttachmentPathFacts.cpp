/*
 * Gathers what the name and the file system tell about an attached path; only `readWholeFile`
 * opens the file.
 */
#include "Features/Attachments/Services/AttachmentPathFacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

AttachmentPathFacts AttachmentPathFacts::of(const QUrl &url)
{
    // A web address becomes an empty path, which leaves the facts without a name or size.
    return of(url.isLocalFile() ? url.toLocalFile() : QString());
}

AttachmentPathFacts AttachmentPathFacts::of(const QString &path)
{
    AttachmentPathFacts facts;
    facts.path = QDir::cleanPath(path);
    const QFileInfo info(facts.path);
    facts.fileName = info.fileName();
    facts.extension = lowerCasedExtension(facts.fileName);
    facts.isDirectory = info.exists() && info.isDir();
    // A missing path keeps the size absent, which sets it apart from an empty file of size 0.
    if (info.exists() && !facts.isDirectory)
        facts.size = info.size();
    return facts;
}

bool AttachmentPathFacts::isImageExtension(const QString &lowerCasedExtension)
{
    static const QSet<QString> extensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("gif"), QStringLiteral("webp")};
    return extensions.contains(lowerCasedExtension);
}

bool AttachmentPathFacts::isImagePath(const QString &path)
{
    return isImageExtension(lowerCasedExtension(QFileInfo(path).fileName()));
}

QString AttachmentPathFacts::lowerCasedExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "photo.tar.PNG" gives "png", while ".png" has its dot at index 0 and gives nothing.
    return dot > 0 ? fileName.mid(dot + 1).toLower() : QString();
}

std::optional<QByteArray> AttachmentPathFacts::readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll() can return part of a file when reading fails, so the error state decides. An empty
    // file gives empty bytes, not nullopt.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}
