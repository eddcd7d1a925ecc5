#pragma once

#include <QString>
#include <QtGlobal>

// Where image review batches live and how they are cut and kept. The
// defaults are those the chat's batch run uses.
struct ImageReviewBatchConfiguration
{
    QString rootDirectory;
    int maxImagesPerChunk = 8;
    int successfulImageRetentionDays = 30;
    qint64 maxCacheBytes = 10LL * 1024 * 1024 * 1024;
};
