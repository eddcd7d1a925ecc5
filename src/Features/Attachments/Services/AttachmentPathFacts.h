#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// What the attachment code asks of one attached path before it decides how
// the path travels. The path is cleaned, so a folder given with a trailing
// slash is still named by its last component.
struct AttachmentPathFacts
{
    QString path;
    QString fileName;
    QString extension; // lower-cased, empty when the name has none
    bool isDirectory = false;
    std::optional<qint64> size; // absent for folders and paths that cannot be read

    static AttachmentPathFacts of(const QUrl &url);
    static AttachmentPathFacts of(const QString &path);

    // "png", "jpg", "jpeg", "gif" and "webp", whatever their case; contents are never looked at.
    static bool isImageExtension(const QString &lowerCasedExtension);
    static bool isImagePath(const QString &path);
    // The text after the name's last dot (not a leading one), lower-cased.
    static QString lowerCasedExtension(const QString &fileName);
    static std::optional<QByteArray> readWholeFile(const QString &path);
};
