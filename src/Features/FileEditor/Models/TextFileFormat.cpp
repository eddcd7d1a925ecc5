/*
 * Splits a file's bytes into text with plain "\n" ends and a record of how each line ended, and
 * joins the two again. decode appends one entry to lineEnds for each line end it meets, in file
 * order, and encode gives the text's nth "\n" the nth entry. The match goes by line index alone,
 * so both must walk the text in the same order.
 */
#include "Features/FileEditor/Models/TextFileFormat.h"

#include "Platform/StrictUtf8.h"

#include <array>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

QByteArray bytesOf(TextFileFormat::LineEnd end)
{
    switch (end) {
    case TextFileFormat::LineEnd::CrLf: return QByteArrayLiteral("\r\n");
    case TextFileFormat::LineEnd::Cr: return QByteArrayLiteral("\r");
    case TextFileFormat::LineEnd::Lf: break;
    }
    return QByteArrayLiteral("\n");
}

} // namespace

// Ties go to LF first, then to CRLF over CR. Two CRLF, two CR and one LF give CRLF; two CRLF and
// two LF give LF. Without any line end all counts are 0 and the result is LF.
TextFileFormat::LineEnd TextFileFormat::prevailingLineEnd() const
{
    std::array<qsizetype, 3> counts{};
    // The enum values index the array, so another LineEnd needs a larger one.
    for (LineEnd end : lineEnds)
        ++counts[std::size_t(end)];
    if (counts[std::size_t(LineEnd::CrLf)] > counts[std::size_t(LineEnd::Lf)]
        && counts[std::size_t(LineEnd::CrLf)] >= counts[std::size_t(LineEnd::Cr)])
        return LineEnd::CrLf;
    if (counts[std::size_t(LineEnd::Cr)] > counts[std::size_t(LineEnd::Lf)])
        return LineEnd::Cr;
    return LineEnd::Lf;
}

std::optional<TextFileFormat::Decoded> TextFileFormat::decode(const QByteArray &bytes)
{
    Decoded result;
    result.format.hasByteOrderMark = bytes.startsWith(byteOrderMark);
    const std::optional<QString> text = strictUtf8(result.format.hasByteOrderMark ? bytes.mid(byteOrderMark.size()) : bytes,
                                                         InitialByteOrderMark::Keep);
    if (!text)
        return std::nullopt;
    result.text.reserve(text->size());
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar unit = text->at(i);
        if (unit == u'\r') {
            // "a\r\nb\rc" becomes "a\nb\nc" with the ends CrLf and Cr. The bound check covers a
            // "\r" that is the last unit.
            const bool pair = i + 1 < text->size() && text->at(i + 1) == u'\n';
            result.format.lineEnds.append(pair ? LineEnd::CrLf : LineEnd::Cr);
            result.text.append(u'\n');
            // Steps over the "\n" of the pair, which would otherwise count as a second line end.
            i += pair ? 1 : 0;
        } else {
            if (unit == u'\n')
                result.format.lineEnds.append(LineEnd::Lf);
            result.text.append(unit);
        }
    }
    return result;
}

QByteArray TextFileFormat::encode(const QString &text) const
{
    const LineEnd prevailing = prevailingLineEnd();
    QByteArray bytes;
    // A starting size, not a limit: non-ASCII characters and CRLF ends can need more, and the
    // array then grows.
    bytes.reserve(text.size() + 16);
    if (hasByteOrderMark)
        bytes.append(byteOrderMark);
    qsizetype lineStart = 0;
    qsizetype line = 0;
    for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', lineStart)) {
        bytes.append(QStringView(text).mid(lineStart, end - lineStart).toUtf8());
        bytes.append(bytesOf(line < lineEnds.size() ? lineEnds.at(line) : prevailing));
        lineStart = end + 1;
        ++line;
    }
    // What follows the last "\n" gets no line end; it is empty when the text ends in one.
    bytes.append(QStringView(text).mid(lineStart).toUtf8());
    return bytes;
}
