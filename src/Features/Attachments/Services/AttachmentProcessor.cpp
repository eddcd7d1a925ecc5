/*
 * Decides for each local attachment whether it travels inside the request or only as a path, and
 * describes them all in a text manifest. `process` takes the attachments in order and sorts them
 * into folders, images and other files. Images go through `prepareImage`, which inlines one as
 * base64 if `pathModeReason` finds no limit exceeded. The running totals are shared across one
 * call, so earlier images use up budget that later ones then lack. An inlined image is still
 * listed in the manifest with its path.
 */
#include "Features/Attachments/Services/AttachmentProcessor.h"

#include "Features/Attachments/Services/AttachmentPathFacts.h"
#include "Features/Attachments/Services/ContentTypeIdentifier.h"

#include <QJsonObject>

namespace {

// The comparison is exact, so both the extension and the candidates have to be lower case.
bool isAnyOf(const QString &extension, std::initializer_list<const char *> candidates)
{
    for (const char *candidate : candidates)
        if (extension == QLatin1String(candidate))
            return true;
    return false;
}

const QString mediaHandling = QStringLiteral("transcribe/extract only if needed; do not process media eagerly");

} // namespace

AttachmentProcessor::AttachmentProcessor(AttachmentInlineBudget budget, ImageMetadataReader imageMetadataReader)
    : m_budget(budget)
    , m_imageMetadataReader(std::move(imageMetadataReader))
{
}

AttachmentProcessor::Result AttachmentProcessor::process(const QList<QUrl> &attachments) const
{
    Result result;
    QList<ManifestItem> items;
    RunningTotals totals;
    for (const QUrl &url : attachments) {
        // The composer takes local files only; a web address has no path the agent could read.
        if (!url.isLocalFile())
            continue;
        const AttachmentPathFacts facts = AttachmentPathFacts::of(url);
        ManifestItem item;
        item.path = facts.path;
        item.fileName = facts.fileName;
        item.fileExtension = facts.extension.isEmpty() ? QStringLiteral("(none)") : facts.extension;
        item.uti = ContentTypeIdentifier::forPath(facts.path, facts.isDirectory);
        item.size = facts.size;
        // Folders are tested before extensions, so a folder named "shots.png" is listed as a
        // folder and never read as an image.
        if (facts.isDirectory) {
            item.kind = QStringLiteral("folder");
            item.isDirectory = true;
            item.handling = QStringLiteral("list/glob first; do not recurse or read recursively wholesale");
        } else if (AttachmentPathFacts::isImageExtension(facts.extension)) {
            // Completes the item and, if the image is inlined, raises the totals that the next
            // image is measured against.
            prepareImage(facts, item, totals, result.inlineAttachments);
        } else {
            item.kind = QStringLiteral("file");
            item.handling = suggestedHandling(facts.extension, item.uti);
        }
        items.append(item);
    }
    result.manifestText = renderManifest(items);
    return result;
}

// Ends in one of two ways: the image is appended and counted in the totals, or the item gets a
// reason and the totals stay as they were. A refused image therefore uses no budget, and a smaller
// one after it may still be inlined.
void AttachmentProcessor::prepareImage(const AttachmentPathFacts &facts, ManifestItem &item, RunningTotals &totals,
                                       QJsonArray &inlineAttachments) const
{
    const std::optional<ImageMetadata> metadata = m_imageMetadataReader(facts.path);
    qint64 estimate = 0;
    std::optional<QString> reason = pathModeReason(facts.size, metadata, totals, &estimate);
    // Read only once every budget allows it, so a large image is never read whole.
    std::optional<QByteArray> bytes;
    if (!reason && !(bytes = AttachmentPathFacts::readWholeFile(facts.path)))
        reason = QStringLiteral("read failed; using path mode");
    if (reason) {
        item.kind = QStringLiteral("image-path");
        item.handling = QStringLiteral("inspect image metadata or read the local image only if needed");
        item.reason = reason;
        return;
    }
    inlineAttachments.append(QJsonObject{
        {QStringLiteral("type"), QStringLiteral("image")},
        {QStringLiteral("mimeType"), mimeType(facts.extension)},
        {QStringLiteral("content"), QString::fromLatin1(bytes->toBase64())},
    });
    item.kind = QStringLiteral("inline-image");
    item.handling = QStringLiteral("small image inlined for the current request; keep path for later reference");
    // Both dereferences hold here because `pathModeReason` gives a reason when the size or the
    // metadata is absent.
    totals.bytes += *facts.size;
    totals.pixels += metadata->pixels();
    // Assigned, not added, because the estimate already includes the images inlined before this
    // one.
    totals.estimatedRequestBytes = estimate;
}

// Returns the first limit the image breaks, or nullopt when it may be inlined. The absence checks
// must stay ahead of the comparisons that dereference the values. `estimate` is written only once
// the earlier checks have passed.
std::optional<QString> AttachmentProcessor::pathModeReason(std::optional<qint64> size,
                                                           const std::optional<ImageMetadata> &metadata,
                                                           const RunningTotals &totals, qint64 *estimate) const
{
    if (!size)
        return QStringLiteral("file size unavailable");
    if (*size > m_budget.maxSingleImageBytes)
        return QStringLiteral("single image byte budget exceeded");
    if (!metadata)
        return QStringLiteral("image metadata unavailable");
    if (metadata->pixels() > m_budget.maxSingleImagePixels)
        return QStringLiteral("single image pixel budget exceeded");
    // With the default 8 MiB and 7 MiB already inlined, an image of exactly 1 MiB still fits and
    // one byte more does not.
    if (totals.bytes + *size > m_budget.maxTotalInlineImageBytes)
        return QStringLiteral("total inline byte budget exceeded");
    // By default two images of 4000 by 3000 pixels use up the 24,000,000 exactly, so a third of
    // any size stays a path.
    if (totals.pixels + metadata->pixels() > m_budget.maxTotalInlineImagePixels)
        return QStringLiteral("total inline pixel budget exceeded");
    *estimate = totals.estimatedRequestBytes + 4 * ((*size + 2) / 3) + m_budget.estimatedJSONOverheadPerInlineImage;
    // Base64 turns each 3 bytes, rounded up, into 4 characters. A 2 MiB image of 2,097,152 bytes
    // gives 4 * 699,051 = 2,796,204 characters, and the default overhead of 768 makes it
    // 2,796,972.
    if (*estimate > m_budget.maxEstimatedJSONBytes)
        return QStringLiteral("estimated WebSocket JSON budget exceeded");
    return std::nullopt;
}

// PNG is the fallback. An extension newly accepted by `isImageExtension` needs its own branch
// here, or its images would be sent labelled as PNG.
QString AttachmentProcessor::mimeType(const QString &imageExtension)
{
    if (imageExtension == QLatin1String("jpg") || imageExtension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (imageExtension == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (imageExtension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/png");
}

// The extension is tried first and the content type only afterwards, so media with an unlisted
// extension can still be recognised by its type.
QString AttachmentProcessor::suggestedHandling(const QString &extension, const QString &uti)
{
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("inspect page count/metadata first; read selected pages only");
    if (isAnyOf(extension, {"doc", "docx", "ppt", "pptx", "xls", "xlsx"}))
        return QStringLiteral("inspect document structure first; read selected sections, slides, or sheets only");
    if (isAnyOf(extension, {"csv", "json", "log", "txt", "md"}))
        return QStringLiteral("inspect size/head/schema first; read selected ranges only");
    if (isAnyOf(extension, {"mp3", "m4a", "wav", "aac", "flac", "ogg", "mp4", "mov", "m4v", "avi", "mkv", "webm"}))
        return mediaHandling;
    // Prefixes are compared, so longer identifiers such as "public.audiovisual-content" match too.
    if (uti.startsWith(QLatin1String("public.audio")) || uti.startsWith(QLatin1String("public.movie"))
        || uti.startsWith(QLatin1String("public.video")))
        return mediaHandling;
    return QStringLiteral("inspect metadata first; read selectively only if needed");
}

QString AttachmentProcessor::renderManifest(const QList<ManifestItem> &items)
{
    // Without a local attachment the text stays empty, so the introduction never appears alone.
    if (items.isEmpty())
        return {};
    QStringList lines{
        QStringLiteral("Attachment manifest:"),
        QStringLiteral("These local attachments are provided by path/metadata. Do not read large files or folders "
                       "wholesale; inspect metadata, list directories, or read selected pages/sections/ranges only."),
        QStringLiteral("Small images may be inlined only for the current request. Persisted context should keep "
                       "paths/placeholders instead of replaying base64."),
    };
    for (const ManifestItem &item : items) {
        lines << QStringLiteral("- kind: ") + item.kind << QStringLiteral("  path: ") + item.path
              << QStringLiteral("  filename: ") + item.fileName << QStringLiteral("  extension: ") + item.fileExtension
              << QStringLiteral("  uti: ") + item.uti
              << QStringLiteral("  size_bytes: ")
                     + (item.size ? QString::number(*item.size) : QStringLiteral("unknown"))
              << QStringLiteral("  is_directory: ") + (item.isDirectory ? QStringLiteral("true") : QStringLiteral("false"))
              << QStringLiteral("  suggested_handling: ") + item.handling;
        // Set only for images left as a path; other items have no such line.
        if (item.reason)
            lines << QStringLiteral("  path_mode_reason: ") + *item.reason;
    }
    // The leading blank line sets the manifest apart from any text placed before it.
    return QStringLiteral("\n\n") + lines.join(u'\n');
}
