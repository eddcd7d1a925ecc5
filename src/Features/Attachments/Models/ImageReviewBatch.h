#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// One created batch: its folder, the files in it and what was copied.
// Paths are absolute.
struct ImageReviewBatch
{
    QString id;
    QString rootDirectory; // the batch folder
    QString inputDirectory;
    QString manifestPath;
    QString resultsPath;
    QString reviewResultsPath; // reserved; nothing writes it
    QString reportPath;
    QString batchMetadataPath;
    QStringList sourcePaths; // every attachment of the turn, images or not
    int imageCount = 0;
    int chunkCount = 0;
    int chunkSize = 0;
    qint64 totalBytes = 0;
};
