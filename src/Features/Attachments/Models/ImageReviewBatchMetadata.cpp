/*
 * Converts a batch's record to and from a JSON object. `of` joins the batch's own fields with a
 * status and dates, `toJson` writes them under fixed keys, and `fromJson` takes the same keys back
 * through the helpers above it, which hand on either a value or an error text. Reading is all or
 * nothing: one missing or malformed field rejects the whole object, so a required key must be
 * added to both directions together.
 */
#include "Features/Attachments/Models/ImageReviewBatchMetadata.h"

#include "Features/Attachments/Models/ImageReviewBatch.h"

#include "Platform/IsoDateText.h"
#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>

namespace {

// Brings the date to UTC whatever offset the text carries: 12:00 at +02:00 becomes 10:00 UTC. Text
// without an offset counts as local time first. The key is only needed for the error text.
std::expected<QDateTime, QString> dateFrom(const QString &text, const char *key)
{
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::unexpected(QStringLiteral("key \"%1\" is not an ISO 8601 date").arg(QLatin1String(key)));
    return date.toUTC();
}

std::expected<QDateTime, QString> requiredDate(const QJsonObject &object, const char *key)
{
    const auto text = JsonFieldReaders::requiredString(object, key);
    if (!text)
        return std::unexpected(text.error());
    return dateFrom(*text, key);
}

// Keeps three endings apart: an error for a malformed value, an empty optional when there is no
// text, and a date otherwise. Folding the first two together would make a damaged date look like a
// batch that has not ended.
std::expected<std::optional<QDateTime>, QString> optionalDate(const QJsonObject &object, const char *key)
{
    const auto text = JsonFieldReaders::optionalString(object, key);
    if (!text)
        return std::unexpected(text.error());
    if (!*text)
        return std::optional<QDateTime>();
    // The first dereference opens the expected, the second the optional inside it; both were
    // checked above.
    const auto date = dateFrom(**text, key);
    if (!date)
        return std::unexpected(date.error());
    return std::optional(*date);
}

// A missing key reads as an undefined value, which is not an array, so it gives the same error as
// a wrong type. An empty array is accepted and gives an empty list.
std::expected<QStringList, QString> requiredStrings(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    const QString error = QStringLiteral("key \"%1\" is not a list of strings").arg(QLatin1String(key));
    if (!value.isArray())
        return std::unexpected(error);
    QStringList strings;
    for (const QJsonValue &element : value.toArray()) {
        // One element of another type refuses the list, since toString() would otherwise turn it
        // into an empty path without notice.
        if (!element.isString())
            return std::unexpected(error);
        strings << element.toString();
    }
    return strings;
}

std::expected<ImageReviewBatchStatus, QString> requiredStatus(const QJsonObject &object)
{
    const auto raw = JsonFieldReaders::requiredString(object, "status");
    if (!raw)
        return std::unexpected(raw.error());
    // The match is exact, so "Completed" with a capital is refused just like an unknown word.
    const auto status = imageReviewBatchStatusFromRawValue(*raw);
    if (!status)
        return std::unexpected(QStringLiteral("key \"status\" has the unknown value \"%1\"").arg(*raw));
    return *status;
}

} // namespace

ImageReviewBatchMetadata ImageReviewBatchMetadata::of(const ImageReviewBatch &batch, ImageReviewBatchStatus status,
                                                      const QDateTime &createdAt,
                                                      const std::optional<QDateTime> &completedAt)
{
    // Values go to the members by position. The paths share one type, and so do the three counts,
    // so a swapped pair would still compile; keep this list in the struct's declaration order.
    return {batch.id,         status,           createdAt,          completedAt,
            batch.sourcePaths, batch.imageCount, batch.chunkCount,   batch.chunkSize,
            batch.totalBytes,  batch.inputDirectory, batch.manifestPath, batch.resultsPath,
            batch.reviewResultsPath, batch.reportPath};
}

QJsonObject ImageReviewBatchMetadata::toJson() const
{
    // Dates lose their fraction of a second here, so a record read back can differ from the one
    // written.
    QJsonObject object{
        {QStringLiteral("chunkCount"), chunkCount},
        {QStringLiteral("chunkSize"), chunkSize},
        {QStringLiteral("createdAt"), IsoDateText::seconds(createdAt)},
        {QStringLiteral("id"), id},
        {QStringLiteral("imageCount"), imageCount},
        {QStringLiteral("inputDirectory"), inputDirectory},
        {QStringLiteral("manifestPath"), manifestPath},
        {QStringLiteral("reportPath"), reportPath},
        {QStringLiteral("resultsPath"), resultsPath},
        {QStringLiteral("reviewResultsPath"), reviewResultsPath},
        {QStringLiteral("sourcePaths"), QJsonArray::fromStringList(sourcePaths)},
        {QStringLiteral("status"), rawValue(status)},
        {QStringLiteral("totalBytes"), totalBytes},
    };
    if (completedAt)
        object.insert(QStringLiteral("completedAt"), IsoDateText::seconds(*completedAt));
    return object;
}

std::expected<ImageReviewBatchMetadata, QString> ImageReviewBatchMetadata::fromJson(const QJsonObject &object)
{
    using namespace JsonFieldReaders;
    const auto id = requiredString(object, "id");
    const auto status = requiredStatus(object);
    const auto createdAt = requiredDate(object, "createdAt");
    const auto completedAt = optionalDate(object, "completedAt");
    const auto sourcePaths = requiredStrings(object, "sourcePaths");
    const auto imageCount = JsonFieldReaders::requiredInteger(object, "imageCount");
    const auto chunkCount = JsonFieldReaders::requiredInteger(object, "chunkCount");
    const auto chunkSize = JsonFieldReaders::requiredInteger(object, "chunkSize");
    const auto totalBytes = JsonFieldReaders::requiredInteger(object, "totalBytes");
    const auto inputDirectory = requiredString(object, "inputDirectory");
    const auto manifestPath = requiredString(object, "manifestPath");
    const auto resultsPath = requiredString(object, "resultsPath");
    const auto reviewResultsPath = requiredString(object, "reviewResultsPath");
    const auto reportPath = requiredString(object, "reportPath");
    // Each result read above has to be passed in here, because the return below dereferences them
    // all and doing so on an expected that holds an error is undefined.
    if (const auto error = firstError(id, status, createdAt, completedAt, sourcePaths, imageCount, chunkCount,
                                      chunkSize, totalBytes, inputDirectory, manifestPath, resultsPath,
                                      reviewResultsPath, reportPath))
        return std::unexpected(*error);
    // Filled by position as in `of`. `*completedAt` is itself an optional and may be empty.
    return ImageReviewBatchMetadata{*id,          *status,         *createdAt,      *completedAt,
                                    *sourcePaths, int(*imageCount), int(*chunkCount), int(*chunkSize),
                                    *totalBytes,  *inputDirectory, *manifestPath,   *resultsPath,
                                    *reviewResultsPath, *reportPath};
}
