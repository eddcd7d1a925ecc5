#include "Features/FileEditor/Syntax/SyntaxHighlighter.h"

#include "Features/FileEditor/Syntax/SyntaxPalette.h"

#include <QTextDocument>

#include <utility>

SyntaxHighlighter::SyntaxHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(static_cast<QObject *>(nullptr))
{
    // Spliced before the base class repaints the edited block, so that it
    // reads colours at their new positions.
    m_changeConnection = connect(document, &QTextDocument::contentsChange, this, &SyntaxHighlighter::takeChange);
    m_changedConnection = connect(document, &QTextDocument::contentsChanged, this, &SyntaxHighlighter::takeChanged);
    setParent(document);
    setDocument(document);
}

SyntaxHighlighter::~SyntaxHighlighter()
{
    // The base class clears the formats of a document that outlives it, which
    // the document reports as a change after this class's members are gone.
    disconnect(m_changeConnection);
    disconnect(m_changedConnection);
}

void SyntaxHighlighter::takeChange(int position, int removed, int added)
{
    m_map.splice(position, removed, added);
    m_isChangeReported = true;
    Q_EMIT textEdited();
}

void SyntaxHighlighter::takeChanged()
{
    // A document without a layout yet (an editor not yet drawn) reports its
    // edits without their positions; repaints, reported too, keep the length.
    if (!std::exchange(m_isChangeReported, false) && m_map.size() != document()->characterCount() - 1)
        Q_EMIT textEdited();
}

void SyntaxHighlighter::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    rehighlight();
}

void SyntaxHighlighter::setPaintMap(SyntaxPaintMap map)
{
    const auto [start, end] = SyntaxPaintMap::differingRange(m_map, map);
    m_map = std::move(map);
    if (start < end)
        repaintRange(start, end);
}

void SyntaxHighlighter::repaintRange(qsizetype start, qsizetype end)
{
    QTextBlock block = document()->findBlock(int(start));
    while (block.isValid() && block.position() < end) {
        rehighlightBlock(block);
        block = block.next();
    }
}

void SyntaxHighlighter::highlightBlock(const QString &text)
{
    const qsizetype blockStart = currentBlock().position();
    qsizetype runStart = 0;
    SyntaxRole runRole = m_map.roleAt(blockStart);
    const auto flush = [&](qsizetype runEnd) {
        if (runRole != SyntaxRole::None && runEnd > runStart)
            setFormat(int(runStart), int(runEnd - runStart), SyntaxPalette::color(runRole, m_dark));
    };
    for (qsizetype i = 1; i < text.size(); ++i) {
        const SyntaxRole role = m_map.roleAt(blockStart + i);
        if (role == runRole)
            continue;
        flush(i);
        runStart = i;
        runRole = role;
    }
    flush(text.size());
}
