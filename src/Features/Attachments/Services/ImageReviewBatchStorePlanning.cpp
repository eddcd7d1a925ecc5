// Planning a batch: which turns are batches, where their images come from,
// how the copies are named, and what each chunk is asked.
#include "Features/Attachments/Services/ImageReviewBatchStore.h"

#include "Features/Attachments/Services/AttachmentPathFacts.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <algorithm>

namespace {

// A URL without the file scheme gives its path part, so a bare "/a/b.png" still counts as a path
// on disk.
QString pathOf(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

bool isExistingFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

// Appends to the caller's list in no set order, so whoever needs an order sorts afterwards. The
// recursion has no depth limit of its own.
void walk(const QString &folder, QStringList &files)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        // A skipped folder takes everything below it along. Not following links also keeps the
        // recursion from running in circles through a link to a parent folder.
        if (entry.isHidden() || entry.isSymLink())
            continue;
        if (entry.isDir())
            walk(entry.filePath(), files);
        else if (entry.isFile())
            files << entry.filePath();
    }
}

// Takes a whole code point, so letters outside the 16-bit range are not judged as two surrogate
// halves. Marks are kept so that a decomposed accent stays with its letter.
bool isScalarKept(char32_t scalar)
{
    return QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar) || scalar == U'-' || scalar == U'_'
        || scalar == U'.';
}

} // namespace

QStringList ImageReviewBatchStore::enumerateFiles(const QString &folder)
{
    QStringList files;
    walk(folder, files);
    return files;
}

auto ImageReviewBatchStore::collectImageSources(const QList<QUrl> &attachments) -> QList<ImageSource>
{
    QList<ImageSource> sources;
    for (const QUrl &url : attachments) {
        // Cleaning drops a trailing slash, so a folder's root and its images' paths have the same
        // form when relativePath compares them.
        const QString path = QDir::cleanPath(pathOf(url));
        if (!isExistingFolder(path)) {
            // A loose image gets its own folder as root. Its relative path is then just the file
            // name, and personName falls back to that folder's name.
            if (AttachmentPathFacts::isImagePath(path))
                sources << ImageSource{path, QFileInfo(path).absolutePath()};
            continue;
        }
        QStringList images = enumerateFiles(path);
        images.removeIf([](const QString &file) { return !AttachmentPathFacts::isImagePath(file); });
        std::sort(images.begin(), images.end());
        for (const QString &image : images)
            sources << ImageSource{image, path};
    }
    // By path in code-unit order, not by attachment; a file collected twice stays twice.
    std::stable_sort(sources.begin(), sources.end(),
                     [](const ImageSource &a, const ImageSource &b) { return a.filePath < b.filePath; });
    return sources;
}

// The id is 24 characters long: a 15-character local time stamp, a dash and the first 8 hex digits
// of a random UUID, which tell apart batches made in the same second. The C locale keeps the
// stamp's digits ASCII.
QString ImageReviewBatchStore::makeBatchId(const QDateTime &now)
{
    const QString stamp = QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"));
    return stamp + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

QString ImageReviewBatchStore::relativePath(const QString &file, const QString &root)
{
    const QString filePath = QDir::cleanPath(file);
    // The added slash makes the prefix end at a folder boundary: root "/a/b" matches "/a/b/x.png"
    // but not "/a/bc/x.png". A file outside the root gives only its name.
    const QString prefix = QDir::cleanPath(root) + u'/';
    if (filePath.startsWith(prefix))
        return filePath.mid(prefix.size());
    return QFileInfo(filePath).fileName();
}

// Each refused character becomes one dash, and runs are not merged. Dashes and dots are then
// trimmed from both ends: " .Ann B." turns into "-.Ann-B." and ends as "Ann-B", while ".." leaves
// nothing and becomes "source". Different texts can give the same result, so it is no unique key.
QString ImageReviewBatchStore::sanitizedPathComponent(const QString &text)
{
    QString sanitized;
    for (const char32_t scalar : text.toUcs4()) {
        if (isScalarKept(scalar))
            sanitized += QString::fromUcs4(&scalar, 1);
        else
            sanitized += u'-';
    }
    qsizetype begin = 0;
    qsizetype end = sanitized.size();
    while (begin < end && (sanitized[begin] == u'-' || sanitized[begin] == u'.'))
        ++begin;
    while (end > begin && (sanitized[end - 1] == u'-' || sanitized[end - 1] == u'.'))
        --end;
    return begin == end ? QStringLiteral("source") : sanitized.mid(begin, end - begin);
}

// The first folder below the root names the person: with root "/in", "/in/ann/1/x.png" gives
// "ann". A file directly in the root, "/in/x.png", has a single piece and takes its parent
// folder's name, "in".
QString ImageReviewBatchStore::personName(const QString &file, const QString &root)
{
    const QStringList pieces = relativePath(file, root).split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() >= 2)
        return pieces.first();
    return QFileInfo(QFileInfo(QDir::cleanPath(file)).absolutePath()).fileName();
}

auto ImageReviewBatchStore::summarize(const QList<QUrl> &urls) -> AttachmentSummary
{
    AttachmentSummary summary;
    const auto count = [&summary](const QString &path) {
        if (AttachmentPathFacts::isImagePath(path))
            ++summary.imageCount;
        else
            ++summary.nonImageCount;
    };
    for (const QUrl &url : urls) {
        const QString path = QDir::cleanPath(pathOf(url));
        // Whatever is not an existing folder counts as one file, even when nothing is there. A
        // file attached both by itself and through its folder counts twice.
        if (!isExistingFolder(path)) {
            count(path);
            continue;
        }
        summary.hasDirectory = true;
        for (const QString &file : enumerateFiles(path))
            count(file);
    }
    return summary;
}

bool ImageReviewBatchStore::containsReviewIntent(const QString &text)
{
    static const QStringList words{QStringLiteral("审核"),   QStringLiteral("合规"),       QStringLiteral("检查"),
                                   QStringLiteral("通过率"), QStringLiteral("不合格"),     QStringLiteral("review"),
                                   QStringLiteral("compliance"), QStringLiteral("audit")};
    // Lowering the text makes the English words match in either case. Matching anywhere in the
    // text suits Chinese, which puts no spaces between words.
    const QString lowered = text.toLower();
    return std::any_of(words.cbegin(), words.cend(), [&lowered](const QString &word) { return lowered.contains(word); });
}

bool ImageReviewBatchStore::isImageReviewBatchCandidate(const QList<QUrl> &urls, const QString &messageText,
                                                        const std::optional<QString> &selectedAgentId)
{
    // Attached folders are walked in full before the first test, so a call costs disk time even
    // when the message alone would decide.
    const AttachmentSummary summary = summarize(urls);
    if (summary.imageCount == 0)
        return false;
    // Nine images are a batch whatever the message says; eight still need one of the tests below.
    if (summary.imageCount > 8)
        return true;
    // "preview" holds "review", and an image agent gets even one image as a batch.
    if (containsReviewIntent(messageText))
        return true;
    if (selectedAgentId && selectedAgentId->toLower().contains(QLatin1String("image")))
        return true;
    // The counts cover all attachments together: a folder with one image plus one loose image
    // passes, and a single text file anywhere among them fails.
    return summary.hasDirectory && summary.nonImageCount == 0 && summary.imageCount >= 2;
}

QString ImageReviewBatchStore::buildChunkReviewPrompt(const Batch &batch, int chunkIndex,
                                                      const QList<ManifestEntry> &entries, const QString &userMessage)
{
    QStringList images;
    // The three values go in with one arg call, so a "%2" inside a path stays as it is; chained
    // calls would replace it.
    for (const ManifestEntry &entry : entries)
        images << QStringLiteral("- %1 (person: %2, original: %3)").arg(entry.cachedPath, entry.person, entry.originalPath);
    const QStringList lines{
        QStringLiteral("You are reviewing one local image compliance chunk."),
        QString(),
        QStringLiteral("User request:"),
        userMessage,
        QString(),
        QStringLiteral("Batch ID: ") + batch.id,
        QStringLiteral("Chunk: %1/%2").arg(chunkIndex + 1).arg(batch.chunkCount),
        QStringLiteral("Manifest: ") + batch.manifestPath,
        QStringLiteral("Results file to append/update if tools are available: ") + batch.resultsPath,
        QString(),
        QStringLiteral("Review only these image files:"),
        images.join(u'\n'),
        QString(),
        QStringLiteral("Return concise JSON with a top-level \"results\" array. Each item must include image_path, "
                       "person, is_pass, summary, and issues."),
    };
    return lines.join(u'\n');
}

// The index counts from 0 here but from 1 in the prompt: the first chunk's session ends in "0000"
// while its prompt says chunk 1. Four digits keep the ids of a batch in chunk order when sorted as
// text, up to index 9999.
QString ImageReviewBatchStore::chunkSessionId(const QString &batchId, int chunkIndex)
{
    return QStringLiteral("image-review-%1-%2").arg(batchId).arg(chunkIndex, 4, 10, QLatin1Char('0'));
}
