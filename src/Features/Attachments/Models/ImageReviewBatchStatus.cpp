/*
 * Translates batch statuses to their stored texts and back by searching one table in both
 * directions, so the two cannot drift apart. A status without a row would be written as an empty
 * string, and a text without one reads as nullopt.
 */
#include "Features/Attachments/Models/ImageReviewBatchStatus.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<ImageReviewBatchStatus, const char *>, 5> rawValues{{
    {ImageReviewBatchStatus::pending, "pending"},
    {ImageReviewBatchStatus::running, "running"},
    {ImageReviewBatchStatus::completed, "completed"},
    {ImageReviewBatchStatus::failed, "failed"},
    {ImageReviewBatchStatus::cancelled, "cancelled"},
}};

} // namespace

QString rawValue(ImageReviewBatchStatus status)
{
    for (const auto &[value, raw] : rawValues)
        if (value == status)
            return QString::fromLatin1(raw);
    return {};
}

std::optional<ImageReviewBatchStatus> imageReviewBatchStatusFromRawValue(const QString &raw)
{
    for (const auto &[value, text] : rawValues)
        if (raw == QLatin1String(text))
            return value;
    return std::nullopt;
}
