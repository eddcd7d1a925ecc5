/*
 * Cuts and trims text for display without splitting what a reader sees as one character. The
 * cutting functions count grapheme boundaries, from the front through offsetAfterCharacters() or
 * from the back, and turn the boundary into a string offset. The trimming functions work on single
 * QChars at the ends.
 */
#include "Platform/TextBoundaries.h"

#include <QTextBoundaryFinder>

namespace {

// Offset just past the first `count` characters, or -1 when the text has no more than that.
qsizetype offsetAfterCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() != -1) {
        // A boundary at the very end means nothing is left to cut: for a count of 3, abcd gives 3
        // but abc gives -1.
        if (++seen == count)
            return finder.position() < text.size() ? finder.position() : -1;
    }
    return -1;
}

} // namespace

QString truncatedToCharacters(const QString &text, int maxCharacters)
{
    const qsizetype cut = offsetAfterCharacters(text, maxCharacters);
    if (cut < 0)
        return text;
    return text.left(cut) + QChar(0x2026);
}

QString leadingCharacters(const QString &text, int count)
{
    // The counter starts at 1 and would never meet such a count, so the helper's -1 would return
    // the whole text.
    if (count <= 0)
        return QString();
    const qsizetype cut = offsetAfterCharacters(text, count);
    return cut < 0 ? text : text.left(cut);
}

QString trailingCharacters(const QString &text, int count)
{
    if (count <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    int seen = 0;
    while (finder.toPreviousBoundary() != -1) {
        if (++seen == count)
            return text.mid(finder.position());
    }
    return text;
}

QString trimmedOfSpacesAndTabs(QStringView text)
{
    const auto isSpaceOrTab = [](QChar c) { return c == u' ' || c == u'\t'; };
    // Only the view shrinks here; the characters are copied once, at the return.
    while (!text.isEmpty() && isSpaceOrTab(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpaceOrTab(text.back()))
        text.chop(1);
    return text.toString();
}

std::optional<QString> nonBlankTrimmed(const QString &text)
{
    QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(std::move(trimmed));
}

std::optional<QString> nonBlankTrimmed(const std::optional<QString> &text)
{
    return text ? nonBlankTrimmed(*text) : std::nullopt;
}
