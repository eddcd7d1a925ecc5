#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>

// One image of a batch, one line of manifest.jsonl.
struct ImageReviewManifestEntry
{
    QString batchId;
    QString originalPath;
    QString cachedPath;
    QString relativePath;
    QString fileName;
    QString person;
    QString sha256; // 64 lower-case hexadecimal digits
    qint64 byteSize = 0;
    int chunkIndex = 0;
    QString status = QStringLiteral("pending");

    QJsonObject toJson() const;
    // Every key is required.
    static std::expected<ImageReviewManifestEntry, QString> fromJson(const QJsonObject &object);
    friend bool operator==(const ImageReviewManifestEntry &, const ImageReviewManifestEntry &) = default;
};
