// The batch folder and its files.
#include "Features/Attachments/Services/ImageReviewBatchStore.h"

#include "Features/Attachments/Services/AttachmentPathFacts.h"
#include "Features/Attachments/Services/ImageReviewJsonText.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/IsoDateText.h"
#include "Platform/PrivateFiles.h"
#include "Platform/StrictUtf8.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

using Kind = ImageReviewFileError::Kind;

// Puts the folder and the failed step beside the underlying reason, so callers can pass the error
// on unchanged.
std::expected<void, ImageReviewFileError> ensureFolder(const QString &folder)
{
    if (auto created = PrivateFiles::ensureFolder(folder); !created)
        return std::unexpected(ImageReviewFileError{Kind::createFolder, folder, created.error()});
    return {};
}

// Into an existing folder only: a batch folder removed meanwhile makes the write fail.
std::expected<void, ImageReviewFileError> writeAtomically(const QString &path, const QByteArray &bytes)
{
    if (auto written = AtomicJsonFile::writeBytes(path, bytes, AtomicJsonFile::Mode::OwnerOnly, AtomicJsonFile::Folder::MustExist);
        !written)
        return std::unexpected(ImageReviewFileError{Kind::write, path, written.error()});
    return {};
}

// Valid JSON with an array at the top is refused too, because the fromJson readers take an object.
// The error is plain text; the caller adds the path and kind.
std::expected<QJsonObject, QString> objectFrom(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(error.errorString());
    if (!document.isObject())
        return std::unexpected(QStringLiteral("not a JSON object"));
    return document.object();
}

std::expected<ImageReviewManifestEntry, QString> manifestEntryFrom(const QString &line)
{
    const auto object = objectFrom(line.toUtf8());
    if (!object)
        return std::unexpected(object.error());
    return ImageReviewManifestEntry::fromJson(*object);
}

// A missing, unreadable or malformed file all give nothing. writeMetadata takes that as "no
// earlier record", which is also the normal case for a new batch.
std::optional<ImageReviewBatchMetadata> readMetadata(const QString &path)
{
    const auto bytes = AttachmentPathFacts::readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    const auto object = objectFrom(*bytes);
    if (!object)
        return std::nullopt;
    const auto metadata = ImageReviewBatchMetadata::fromJson(*object);
    return metadata ? std::optional(*metadata) : std::nullopt;
}

} // namespace

ImageReviewBatchStore::ImageReviewBatchStore(Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

QString ImageReviewBatchStore::defaultRootDirectory()
{
    return QDir(HomeDirectory::quorvaxDataDirectory()).filePath(QStringLiteral("ImageReviewBatches"));
}

// batch.json is written last, so in a new batch its presence means that the copies and the
// manifest are complete.
auto ImageReviewBatchStore::createBatch(const QList<QUrl> &attachments, const QDateTime &now) const
    -> Result<std::optional<Batch>>
{
    const QList<ImageSource> sources = collectImageSources(attachments);
    // Leaves before any folder is made, so a turn without images leaves no trace on disk.
    if (sources.isEmpty())
        return std::nullopt;
    if (auto root = ensureFolder(m_configuration.rootDirectory); !root)
        return std::unexpected(root.error());
    Batch batch = batchAt(makeBatchId(now), attachments);
    // Has to come before the manifest and batch.json, whose writes fail unless the batch folder
    // exists.
    if (auto input = ensureFolder(batch.inputDirectory); !input)
        return std::unexpected(input.error());

    // Collected in memory and written once after the last copy, so the manifest never names a copy
    // that failed to be written.
    QByteArray manifest;
    for (int ordinal = 0; ordinal < sources.size(); ++ordinal) {
        const auto entry = copyImage(batch, sources[ordinal], ordinal);
        if (!entry)
            return std::unexpected(entry.error());
        batch.totalBytes += entry->byteSize;
        manifest += ImageReviewJsonText::compactLine(entry->toJson()) + '\n';
    }
    if (auto written = writeAtomically(batch.manifestPath, manifest); !written)
        return std::unexpected(written.error());

    batch.imageCount = int(sources.size());
    // Division rounded up: 11 images in chunks of 5 give (11 + 4) / 5 = 3 chunks, matching the
    // indexes 0 to 2 that copyImage assigns. The counts must be set before writeMetadata, which
    // records the batch as it stands.
    batch.chunkCount = (batch.imageCount + batch.chunkSize - 1) / batch.chunkSize;
    if (auto written = writeMetadata(batch, BatchStatus::pending, std::nullopt, now); !written)
        return std::unexpected(written.error());
    return batch;
}

// Works out names and paths only and creates nothing. The image count, chunk count and byte total
// are left for createBatch to fill in.
auto ImageReviewBatchStore::batchAt(const QString &id, const QList<QUrl> &attachments) const -> Batch
{
    const QDir folder(QDir(m_configuration.rootDirectory).filePath(id));
    Batch batch;
    batch.id = id;
    batch.rootDirectory = folder.path();
    batch.inputDirectory = folder.filePath(QStringLiteral("input"));
    batch.manifestPath = folder.filePath(QStringLiteral("manifest.jsonl"));
    batch.resultsPath = folder.filePath(QStringLiteral("results.jsonl"));
    batch.reviewResultsPath = folder.filePath(QStringLiteral("review_results.json"));
    batch.reportPath = folder.filePath(QStringLiteral("report.md"));
    batch.batchMetadataPath = folder.filePath(QStringLiteral("batch.json"));
    // A URL that is not a local file still contributes its path, so the list keeps one entry per
    // attachment, in order.
    for (const QUrl &url : attachments)
        batch.sourcePaths << (url.isLocalFile() ? url.toLocalFile() : url.path());
    // At least 1, because both the chunk count and each image's chunk index divide by it; a
    // configured 0 or negative number becomes 1.
    batch.chunkSize = qMax(1, m_configuration.maxImagesPerChunk);
    return batch;
}

// The source is read once, and the same bytes are written, hashed and counted. The entry therefore
// describes the copy even if the source changes meanwhile.
auto ImageReviewBatchStore::copyImage(const Batch &batch, const ImageSource &source, int ordinal) const
    -> Result<ManifestEntry>
{
    QFile file(source.filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(ImageReviewFileError{Kind::read, source.filePath, file.errorString()});
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got and does not signal failure itself; without this check a
    // partly read image would be stored as if whole.
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(ImageReviewFileError{Kind::read, source.filePath, file.errorString()});

    const QString relative = relativePath(source.filePath, source.rootPath);
    // The ordinal gives each image a folder of its own, so equal file names from different places
    // cannot overwrite each other. Image 2 at trip/1.jpg below an attached folder Anna goes to
    // input/2-Anna/trip/1.jpg, provided sanitizing leaves the name as it is.
    const QString ownFolder = QString::number(ordinal) + u'-'
                            + sanitizedPathComponent(QFileInfo(source.rootPath).fileName());
    const QString destination = QDir(batch.inputDirectory).filePath(ownFolder + u'/' + relative);
    // The relative path can contain subfolders, and writeAtomically does not create them, so the
    // full parent folder is made first.
    if (auto folder = ensureFolder(QFileInfo(destination).absolutePath()); !folder)
        return std::unexpected(folder.error());
    if (auto written = writeAtomically(destination, bytes); !written)
        return std::unexpected(written.error());

    ManifestEntry entry;
    entry.batchId = batch.id;
    entry.originalPath = source.filePath;
    entry.cachedPath = destination;
    entry.relativePath = relative;
    entry.fileName = QFileInfo(source.filePath).fileName();
    entry.person = personName(source.filePath, source.rootPath);
    entry.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    entry.byteSize = bytes.size();
    // Counts from zero: with chunks of 4, ordinals 0 to 3 fall in chunk 0 and ordinal 4 opens
    // chunk 1.
    entry.chunkIndex = ordinal / batch.chunkSize;
    return entry;
}

// All or nothing: one bad line fails the whole load, so no image drops out of a review silently.
// Entries keep the file's order, which is the order of copying.
auto ImageReviewBatchStore::loadManifest(const Batch &batch) const -> Result<QList<ManifestEntry>>
{
    const auto bytes = AttachmentPathFacts::readWholeFile(batch.manifestPath);
    // readWholeFile gives no reason for a failure, so the detail stays empty.
    if (!bytes)
        return std::unexpected(ImageReviewFileError{Kind::read, batch.manifestPath, {}});
    const std::optional<QString> text = strictUtf8(*bytes);
    if (!text)
        return std::unexpected(ImageReviewFileError{Kind::decode, batch.manifestPath, QStringLiteral("not UTF-8")});
    QList<ManifestEntry> entries;
    for (const QString &line : text->split(u'\n', Qt::SkipEmptyParts)) {
        // SkipEmptyParts already drops the piece after the final line feed; this also passes over
        // lines of blanks or a lone carriage return.
        if (line.trimmed().isEmpty())
            continue;
        const auto entry = manifestEntryFrom(line);
        if (!entry)
            return std::unexpected(ImageReviewFileError{Kind::decode, batch.manifestPath, entry.error()});
        entries << *entry;
    }
    return entries;
}

auto ImageReviewBatchStore::appendChunkResult(const Batch &batch, int chunkIndex, const QString &status,
                                              const QString &responseText, const QDateTime &recordedAt) const
    -> Result<void>
{
    const QJsonObject record{
        {QStringLiteral("batchId"), batch.id},
        {QStringLiteral("chunkIndex"), chunkIndex},
        {QStringLiteral("recordedAt"), IsoDateText::seconds(recordedAt)},
        {QStringLiteral("responseText"), responseText},
        {QStringLiteral("status"), status},
    };
    // Line feeds inside the response text are escaped by JSON, so a record stays on one line and
    // the file can be read line by line.
    const QByteArray line = ImageReviewJsonText::compactLine(record) + '\n';
    // Later records are appended without rewriting earlier ones. The check relies on a single
    // writer: two that both found no file would each create it, and one record would be lost.
    if (!QFileInfo::exists(batch.resultsPath))
        return writeAtomically(batch.resultsPath, line);
    QFile file(batch.resultsPath);
    if (auto opened = PrivateFiles::openOwnerOnly(file, QIODevice::WriteOnly | QIODevice::Append); !opened)
        return std::unexpected(ImageReviewFileError{Kind::write, batch.resultsPath, opened.error()});
    // Flushing here brings out errors of the buffered write while they can still be returned; on
    // closing they would go unnoticed.
    if (file.write(line) != line.size() || !file.flush())
        return std::unexpected(ImageReviewFileError{Kind::write, batch.resultsPath, file.errorString()});
    return {};
}

auto ImageReviewBatchStore::writeMetadata(const Batch &batch, BatchStatus status,
                                          const std::optional<QDateTime> &completedAt,
                                          const QDateTime &createdAt) const -> Result<void>
{
    // Read before the file is replaced, since the old times live only there. If a batch created at
    // 10:00 is completed at 10:30, the 10:00 on record wins over whatever createdAt the second
    // call passes.
    const std::optional<BatchMetadata> existing = readMetadata(batch.batchMetadataPath);
    const QDateTime created = existing ? existing->createdAt : createdAt;
    const std::optional<QDateTime> completed = completedAt ? completedAt : (existing ? existing->completedAt : std::nullopt);
    const BatchMetadata metadata = BatchMetadata::of(batch, status, created, completed);
    return writeAtomically(batch.batchMetadataPath, ImageReviewJsonText::pretty(metadata.toJson()));
}

auto ImageReviewBatchStore::writeReport(const Batch &batch, const QString &markdown) const -> Result<void>
{
    return writeAtomically(batch.reportPath, markdown.toUtf8());
}
