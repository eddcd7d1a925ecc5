#pragma once

#include <QtGlobal>

// What a cache cleanup removed: input folders and their measured bytes.
struct ImageReviewCleanupSummary
{
    int removedFolders = 0;
    qint64 freedBytes = 0;

    friend bool operator==(const ImageReviewCleanupSummary &, const ImageReviewCleanupSummary &) = default;
};
