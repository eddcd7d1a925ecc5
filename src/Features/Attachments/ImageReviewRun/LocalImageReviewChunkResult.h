#pragma once

#include <QString>

// One reviewed chunk of a batch, as the batch run keeps it in memory.
struct LocalImageReviewChunkResult
{
    int chunkIndex = 0;
    QString status;
    QString text;
};
