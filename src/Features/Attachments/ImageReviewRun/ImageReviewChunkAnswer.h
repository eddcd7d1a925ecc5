#pragma once

#include <QString>

// What one reviewed chunk answers: a status of exactly "completed", "failed"
// or "cancelled", and the text that goes with it.
struct ImageReviewChunkAnswer
{
    QString status;
    QString text;

    static ImageReviewChunkAnswer completed(const QString &text) { return {QStringLiteral("completed"), text}; }
    static ImageReviewChunkAnswer failed(const QString &text) { return {QStringLiteral("failed"), text}; }
    static ImageReviewChunkAnswer cancelled(const QString &text = {}) { return {QStringLiteral("cancelled"), text}; }

    friend bool operator==(const ImageReviewChunkAnswer &, const ImageReviewChunkAnswer &) = default;
};
