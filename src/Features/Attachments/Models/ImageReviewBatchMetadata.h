#pragma once

#include "Features/Attachments/Models/ImageReviewBatchStatus.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

struct ImageReviewBatch;

// The content of a batch's batch.json.
struct ImageReviewBatchMetadata
{
    QString id;
    ImageReviewBatchStatus status = ImageReviewBatchStatus::pending;
    QDateTime createdAt;
    std::optional<QDateTime> completedAt;
    QStringList sourcePaths;
    int imageCount = 0;
    int chunkCount = 0;
    int chunkSize = 0;
    qint64 totalBytes = 0;
    QString inputDirectory;
    QString manifestPath;
    QString resultsPath;
    QString reviewResultsPath;
    QString reportPath;

    static ImageReviewBatchMetadata of(const ImageReviewBatch &batch, ImageReviewBatchStatus status,
                                       const QDateTime &createdAt, const std::optional<QDateTime> &completedAt);

    // Dates as whole-second UTC text with "Z"; `completedAt` left out while there is none.
    QJsonObject toJson() const;
    // Every key but `completedAt` is required.
    static std::expected<ImageReviewBatchMetadata, QString> fromJson(const QJsonObject &object);
};
