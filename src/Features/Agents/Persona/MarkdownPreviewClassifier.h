#pragma once

#include "Features/Agents/Persona/MarkdownPreviewBlock.h"

#include <QList>
#include <QString>

// The preview's reader of persona and workspace Markdown: line prefixes decide
// the block, five inline passes style the text. No Markdown library behind it.
class MarkdownPreviewClassifier
{
public:
    // The blocks of a text; the empty text gives the one empty-text block.
    static QList<MarkdownPreviewBlock> parseLines(const QString &markdown, const QString &codeBackground = QString());

    // A line's inline styling (bold, italic, code) as rich text; every
    // character of the line is escaped, so no HTML of the file is interpreted.
    static QString renderInline(const QString &line, const QString &codeBackground = QString());
};
