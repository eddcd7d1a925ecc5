#include "Features/FileEditor/Editor/CaretPosition.h"

#include <algorithm>

namespace {

bool isLineEnd(QChar unit)
{
    return unit == u'\n' || unit == u'\r' || unit == QChar(0x0085) || unit == QChar::LineSeparator
        || unit == QChar::ParagraphSeparator;
}

} // namespace

CaretPosition CaretPosition::at(QStringView text, qsizetype location)
{
    const qsizetype end = std::clamp<qsizetype>(location, 0, text.size());
    const QStringView before = text.first(end);
    // Between the CR and LF of a CRLF the caret is still on the CR's line.
    const bool insideCrLf = end > 0 && end < text.size() && text.at(end - 1) == u'\r' && text.at(end) == u'\n';
    qsizetype lineStart = 0;
    for (qsizetype i = insideCrLf ? end - 1 : end; i > 0; --i) {
        if (isLineEnd(before.at(i - 1))) {
            lineStart = i;
            break;
        }
    }
    return {1 + before.count(u'\n'), end - lineStart + 1};
}
