#pragma once

#include <QString>

#include <optional>

// Where a batch's run stands, stored in batch.json by its raw value.
enum class ImageReviewBatchStatus { pending, running, completed, failed, cancelled };

QString rawValue(ImageReviewBatchStatus status);
std::optional<ImageReviewBatchStatus> imageReviewBatchStatusFromRawValue(const QString &raw);
