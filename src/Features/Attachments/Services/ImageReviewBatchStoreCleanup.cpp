// The image cache cleanup: the copies of completed batches go after the
// retention time, and oldest first while the cache is over its size limit.
// Only a batch folder's own input folder is ever removed, whatever its
// batch.json names, and no symbolic link is followed while removing.
#include "Features/Attachments/Services/ImageReviewBatchStore.h"

#include "Features/Attachments/Services/AttachmentPathFacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

namespace {

using Kind = ImageReviewFileError::Kind;

// Without QDir::Hidden hidden entries stay out, while QDir::System lets broken links and special
// files through, so callers test the kind of each entry. The order is unspecified.
QFileInfoList visibleEntries(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
}

// Any failure gives nothing, and cleanupCandidates then leaves the folder alone: images are
// removed only on a readable record of completion.
std::optional<ImageReviewBatchMetadata> metadataIn(const QString &batchFolder)
{
    const auto bytes = AttachmentPathFacts::readWholeFile(QDir(batchFolder).filePath(QStringLiteral("batch.json")));
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    const auto metadata = ImageReviewBatchMetadata::fromJson(document.object());
    return metadata ? std::optional(*metadata) : std::nullopt;
}

// Removes a file, a link (never what it points at) or a folder with everything in it.
std::expected<void, ImageReviewFileError> removeTree(const QString &path)
{
    const QFileInfo info(path);
    // isDir follows links and is true for a link to a folder. The second test sends such a link to
    // QFile::remove, which deletes the link itself.
    if (info.isDir() && !info.isSymLink()) {
        // Hidden entries are included here, unlike in visibleEntries, because rmdir removes only
        // empty folders and one leftover dot file would make it fail.
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        // Contents go before their folder. The first failure stops the walk, and what was deleted
        // by then stays deleted.
        for (const QFileInfo &entry : entries)
            if (auto removed = removeTree(entry.filePath()); !removed)
                return removed;
        if (!QDir().rmdir(path))
            return std::unexpected(ImageReviewFileError{Kind::remove, path, {}});
        return {};
    }
    QFile file(path);
    if (!file.remove())
        return std::unexpected(ImageReviewFileError{Kind::remove, path, file.errorString()});
    return {};
}

} // namespace

qint64 ImageReviewBatchStore::directorySize(const QString &folder)
{
    qint64 total = 0;
    for (const QFileInfo &entry : visibleEntries(folder)) {
        // Skipping links keeps files outside the folder out of the total and prevents endless
        // recursion through a link to a parent.
        if (entry.isHidden() || entry.isSymLink())
            continue;
        if (entry.isDir())
            total += directorySize(entry.filePath());
        else if (entry.isFile())
            total += entry.size();
    }
    return total;
}

auto ImageReviewBatchStore::cleanupCandidates(const QStringList &batchFolders, const std::optional<QDateTime> &agedBefore)
    const -> QList<CleanupCandidate>
{
    QList<CleanupCandidate> candidates;
    for (const QString &folder : batchFolders) {
        const std::optional<BatchMetadata> metadata = metadataIn(folder);
        // A batch in any other status keeps its images, however old it is or full the cache.
        if (!metadata || metadata->status != BatchStatus::completed)
            continue;
        const QString input = QDir(folder).filePath(QStringLiteral("input"));
        const QFileInfo inputInfo(input);
        // exists follows links and is false for a dangling one; the second test keeps such a link
        // as a candidate so that it gets removed.
        if (!inputInfo.exists() && !inputInfo.isSymLink())
            continue;
        // A completed batch without a completion time ages from its creation.
        const QDateTime reference = metadata->completedAt.value_or(metadata->createdAt);
        if (agedBefore && reference > *agedBefore)
            continue;
        // A link counts as 0 bytes, since removing it frees nothing of what it points at.
        candidates << CleanupCandidate{metadata->createdAt, input, inputInfo.isSymLink() ? 0 : directorySize(input)};
    }
    // Oldest means created first, even when the age check used the completion time.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const CleanupCandidate &a, const CleanupCandidate &b) { return a.createdAt < b.createdAt; });
    return candidates;
}

auto ImageReviewBatchStore::cleanupImageCache(const QDateTime &now) const -> Result<CleanupSummary>
{
    const QString root = m_configuration.rootDirectory;
    const QFileInfo rootInfo(root);
    if (!rootInfo.exists())
        return CleanupSummary{};
    // Reported as an error because the listing below would come back empty and look like a cache
    // with nothing to clean.
    if (!rootInfo.isDir() || !QDir(root).isReadable())
        return std::unexpected(ImageReviewFileError{Kind::list, root, {}});
    QStringList batchFolders;
    // A link among the batch folders is passed over, which keeps removal inside the root.
    for (const QFileInfo &entry : visibleEntries(root))
        if (!entry.isHidden() && entry.isDir() && !entry.isSymLink())
            batchFolders << entry.filePath();

    CleanupSummary summary;
    // Widened before multiplying, because the seconds of 24,856 days or more overflow a 32-bit
    // int. A retention of 7 days puts the limit 604,800 seconds before now.
    const QDateTime agedBefore = now.addSecs(-qint64(m_configuration.successfulImageRetentionDays) * 24 * 60 * 60);
    for (const CleanupCandidate &candidate : cleanupCandidates(batchFolders, agedBefore)) {
        if (auto removed = removeTree(candidate.inputDirectory); !removed)
            return std::unexpected(removed.error());
        ++summary.removedFolders;
        summary.freedBytes += candidate.bytes;
    }

    // Measured after the first pass and over the whole root, so manifests, results and unfinished
    // batches count too. The second pass cannot remove those, and the total may stay above the
    // limit.
    qint64 remaining = directorySize(root);
    // Candidates are gathered afresh: batches emptied by the first pass no longer have an input
    // folder, so none is counted twice.
    for (const CleanupCandidate &candidate : cleanupCandidates(batchFolders, std::nullopt)) {
        // Checked before each removal, so no more goes than needed. With a limit of 100, 150
        // remaining and candidates of 30, 40 and 20 bytes, the total falls to 120, then 80, and
        // the third stays.
        if (m_configuration.maxCacheBytes >= remaining)
            break;
        if (auto removed = removeTree(candidate.inputDirectory); !removed)
            return std::unexpected(removed.error());
        ++summary.removedFolders;
        summary.freedBytes += candidate.bytes;
        remaining -= candidate.bytes;
    }
    return summary;
}
