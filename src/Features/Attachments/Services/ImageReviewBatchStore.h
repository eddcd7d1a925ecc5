#pragma once

#include "Features/Attachments/Models/ImageReviewBatch.h"
#include "Features/Attachments/Models/ImageReviewBatchConfiguration.h"
#include "Features/Attachments/Models/ImageReviewBatchMetadata.h"
#include "Features/Attachments/Models/ImageReviewBatchStatus.h"
#include "Features/Attachments/Models/ImageReviewCleanupSummary.h"
#include "Features/Attachments/Models/ImageReviewFileError.h"
#include "Features/Attachments/Models/ImageReviewManifestEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <optional>

// Everything local image review keeps on disk: one folder per batch under
// the configuration's root, with batch.json, manifest.jsonl, results.jsonl,
// report.md and the copies of the images in input/. Also the planning of a
// turn: whether it is a batch, the folder walk, the chunk prompt and the
// chunk's session id. Holds no state of its own; a batch's files are
// written by one run at a time.
class ImageReviewBatchStore
{
public:
    using Configuration = ImageReviewBatchConfiguration;
    using Batch = ImageReviewBatch;
    using ManifestEntry = ImageReviewManifestEntry;
    using BatchMetadata = ImageReviewBatchMetadata;
    using BatchStatus = ImageReviewBatchStatus;
    using CleanupSummary = ImageReviewCleanupSummary;
    template <typename T>
    using Result = std::expected<T, ImageReviewFileError>;

    explicit ImageReviewBatchStore(Configuration configuration);

    const Configuration &configuration() const { return m_configuration; }

    // "ImageReviewBatches" in the data folder's Quorvax folder; creates nothing.
    static QString defaultRootDirectory();

    // Copies and hashes every image among the attachments into a new batch
    // folder and writes its manifest and batch.json ("pending"). Nothing when
    // there is no image; what was written before a failure stays.
    Result<std::optional<Batch>> createBatch(const QList<QUrl> &attachments, const QDateTime &now) const;
    Result<QList<ManifestEntry>> loadManifest(const Batch &batch) const;
    // Appends one line to results.jsonl; the first line creates the file atomically.
    Result<void> appendChunkResult(const Batch &batch, int chunkIndex, const QString &status,
                                   const QString &responseText,
                                   const QDateTime &recordedAt = QDateTime::currentDateTimeUtc()) const;
    // Rewrites batch.json with the status; a creation time already recorded
    // stays, and so does a completion time when none is given.
    Result<void> writeMetadata(const Batch &batch, BatchStatus status, const std::optional<QDateTime> &completedAt,
                               const QDateTime &createdAt) const;

    // report.md of the batch, replacing an earlier one.
    Result<void> writeReport(const Batch &batch, const QString &markdown) const;

    // Removes the input folders of completed batches that ended the
    // retention days before `now` or earlier, then, oldest first, those of
    // other completed batches while the cache is above its size limit.
    Result<CleanupSummary> cleanupImageCache(const QDateTime &now) const;

    // Planning.
    static bool isImageReviewBatchCandidate(const QList<QUrl> &urls, const QString &messageText,
                                            const std::optional<QString> &selectedAgentId);
    // The regular files below a folder at any depth, in walk order; hidden
    // entries are skipped and hidden folders and links never entered.
    static QStringList enumerateFiles(const QString &folder);
    static QString buildChunkReviewPrompt(const Batch &batch, int chunkIndex, const QList<ManifestEntry> &entries,
                                          const QString &userMessage);
    static QString chunkSessionId(const QString &batchId, int chunkIndex);

    // Naming of the copies.
    static QString makeBatchId(const QDateTime &now);
    static QString relativePath(const QString &file, const QString &root);
    static QString sanitizedPathComponent(const QString &text);
    static QString personName(const QString &file, const QString &root);

private:
    struct ImageSource
    {
        QString filePath;
        QString rootPath; // the attached folder it was found in, or its own folder
    };
    struct AttachmentSummary
    {
        qint64 imageCount = 0;
        qint64 nonImageCount = 0;
        bool hasDirectory = false;
    };

    struct CleanupCandidate
    {
        QDateTime createdAt;
        QString inputDirectory;
        qint64 bytes = 0;
    };

    static QList<ImageSource> collectImageSources(const QList<QUrl> &attachments);
    static AttachmentSummary summarize(const QList<QUrl> &urls);
    static bool containsReviewIntent(const QString &text);

    // The bytes of the regular files below a folder, hidden entries and links left out.
    static qint64 directorySize(const QString &folder);
    // Completed batches whose input folder is there, oldest first; with
    // `agedBefore` only those that ended by then.
    QList<CleanupCandidate> cleanupCandidates(const QStringList &batchFolders,
                                              const std::optional<QDateTime> &agedBefore) const;

    Batch batchAt(const QString &id, const QList<QUrl> &attachments) const;
    Result<ManifestEntry> copyImage(const Batch &batch, const ImageSource &source, int ordinal) const;

    Configuration m_configuration;
};
