#pragma once

#include <QColor>
#include <QList>
#include <QString>

// Markdown to HTML through cmark-gfm (tables, strikethrough, autolinks, task
// lists, tag filter) in its safe mode: raw HTML is left out and unsafe link
// schemes are blanked. The result feeds a rich-text QML text item.
namespace MarkdownRichText {

QString toHtml(const QString &markdown);

// The HTML of the answer cut between top-level blocks, each piece at least
// `minimumLength` bytes of UTF-8 Markdown (the last may be shorter), so a long
// answer can be laid out a piece at a time. Joined, the pieces are toHtml().
QStringList toHtmlPieces(const QString &markdown, qsizetype minimumLength);

// A stretch of a Markdown text, in UTF-16 offsets, its end excluded.
struct SourceRange
{
    qsizetype start = 0;
    qsizetype end = 0;
};

// What cmark-gfm reads in a Markdown text as plain text: the text of
// paragraphs, headings and table cells outside links, images and autolinks
// (touching stretches joined), and the text of its code spans. Code blocks,
// raw HTML and link reference definitions hold neither.
struct TextRanges
{
    QList<SourceRange> plainText;
    QList<SourceRange> codeSpans;
};
TextRanges textRanges(const QString &markdown);

// The colours a rich-text item cannot take from a style sheet of its own.
struct Palette
{
    QColor codeBackground;
    QColor quoteBar;
    QColor link;
    QColor tableRule;
};

// Dresses cmark-gfm's HTML for Qt's rich text, which draws no box behind a
// code block, no bar beside a quote and links in a fixed blue: code blocks
// and quotes become tables with a background or a bar, inline code gets a
// background, links the given colour, tables ruled cells, and strikes and
// task boxes a form rich text can show (a list of tasks only without bullets).
QString styled(const QString &html, const Palette &palette);
// The class of the table a list becomes where rich text cannot draw it.
inline constexpr const char *listTableClass = "list";

} // namespace MarkdownRichText
