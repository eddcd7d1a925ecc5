#pragma once

#include <QtGlobal>

// How much of a turn's images may travel inline. The defaults are the
// budget the chat sends with: a limit is exceeded only when a value is
// strictly greater than it.
struct AttachmentInlineBudget
{
    qint64 maxSingleImageBytes = 2 * 1024 * 1024;
    qint64 maxTotalInlineImageBytes = 8 * 1024 * 1024;
    qint64 maxSingleImagePixels = 12'000'000;
    qint64 maxTotalInlineImagePixels = 24'000'000;
    qint64 maxEstimatedJSONBytes = 12 * 1024 * 1024;
    qint64 estimatedJSONOverheadPerInlineImage = 768;
};
