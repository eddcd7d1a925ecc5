/*
 * Finds a QR code drawn with block characters in printed text and paints it as an image. The lines
 * of the first code block are collected, shifted left together and drawn cell by cell, one
 * character giving two stacked modules. Lines are tested in trimmed form but kept as printed,
 * because their relative indentation decides where the modules sit.
 */
#include "Features/Channels/Services/AsciiQrCode.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr char16_t fullBlock = u'\u2588';
constexpr char16_t upperHalf = u'\u2580';
constexpr char16_t lowerHalf = u'\u2584';
constexpr qsizetype minimumGlyphs = 5;
constexpr qsizetype minimumLength = 11;
constexpr qsizetype minimumLines = 5;

bool isGlyph(QChar c)
{
    return c == fullBlock || c == upperHalf || c == lowerHalf;
}

qsizetype leadingWhiteSpace(const QString &line)
{
    qsizetype count = 0;
    while (count < line.size() && line.at(count).isSpace())
        ++count;
    return count;
}

// The lines of the first code block as printed, indentation included.
QStringList firstCodeBlock(const QString &text)
{
    // "\r\n" comes first so that it counts as one break. Taken as two, it would put an empty line
    // after every code line and end the block at once.
    static const QRegularExpression newline(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}\\x0b\\x0c\\x85]"));
    QStringList block;
    for (const QString &line : text.split(newline)) {
        // Other lines are skipped until the block starts; after that the first one ends it.
        if (AsciiQrCode::isCodeLine(line.trimmed()))
            block.append(line);
        else if (!block.isEmpty())
            break;
    }
    return block;
}

// Removes what every line of the block is indented by, and trailing blanks.
QStringList withoutCommonIndentation(QStringList block)
{
    // The block must not be empty; parseAsciiQRCode checks its size before the call. With
    // indentations of 4, 4 and 6, four characters go and the third line keeps two blanks, so its
    // modules stay in their columns.
    qsizetype indentation = leadingWhiteSpace(block.first());
    for (const QString &line : std::as_const(block))
        indentation = std::min(indentation, leadingWhiteSpace(line));
    for (QString &line : block) {
        line.remove(0, indentation);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    return block;
}

void paintCell(QPainter &painter, QChar glyph, int column, int row)
{
    using AsciiQrCode::moduleSize;
    // For column 3 and row 2, x is 12 and top is 16: an upper half fills pixel rows 16 to 19, a
    // lower half 20 to 23, a full block both. A blank paints nothing and stays white.
    const int x = column * moduleSize;
    const int top = row * 2 * moduleSize;
    if (glyph == fullBlock || glyph == upperHalf)
        painter.fillRect(x, top, moduleSize, moduleSize, Qt::black);
    if (glyph == fullBlock || glyph == lowerHalf)
        painter.fillRect(x, top + moduleSize, moduleSize, moduleSize, Qt::black);
}

} // namespace

namespace AsciiQrCode {

bool isCodeLine(const QString &trimmedLine)
{
    if (trimmedLine.isEmpty() || trimmedLine.size() < minimumLength)
        return false;
    const bool onlyCodeCharacters = std::all_of(trimmedLine.cbegin(), trimmedLine.cend(), [](QChar c) {
        return c == QLatin1Char(' ') || isGlyph(c);
    });
    // Blanks count towards the length but not the glyphs: two blocks, seven blanks and two blocks
    // make eleven characters but only four glyphs, so the line is refused.
    return onlyCodeCharacters && glyphCount(trimmedLine) >= minimumGlyphs;
}

qsizetype glyphCount(const QString &text)
{
    return std::count_if(text.cbegin(), text.cend(), isGlyph);
}

std::optional<QImage> parseAsciiQRCode(const QString &text)
{
    const QStringList found = firstCodeBlock(text);
    if (found.size() < minimumLines)
        return std::nullopt;
    const QStringList block = withoutCommonIndentation(found);
    // Lines differ in length once trailing blanks are gone, so the longest sets the width.
    // Thirteen lines of at most 25 characters give 100×104 pixels.
    qsizetype longest = 0;
    for (const QString &line : block)
        longest = std::max(longest, line.size());
    const int width = int(longest) * moduleSize;
    const int height = int(block.size()) * 2 * moduleSize;
    if (width == 0 || height == 0)
        return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    // A new QImage has undefined pixels, so the white ground must be laid before the black
    // modules.
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int row = 0; row < block.size(); ++row) {
        const QString &line = block.at(row);
        for (int column = 0; column < line.size(); ++column)
            paintCell(painter, line.at(column), column, row);
    }
    return image;
}

} // namespace AsciiQrCode
