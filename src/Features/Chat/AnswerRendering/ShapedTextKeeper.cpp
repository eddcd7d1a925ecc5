/*
 * Turns on layout caching for a document's blocks when it is attached, and again for the blocks
 * touched by each later edit.
 */
#include "Features/Chat/AnswerRendering/ShapedTextKeeper.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

ShapedTextKeeper::ShapedTextKeeper(QObject *parent)
    : QObject(parent)
{
}

QQuickTextDocument *ShapedTextKeeper::document() const
{
    return m_document;
}

void ShapedTextKeeper::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    disconnect(m_changes);
    m_document = document;
    if (QTextDocument *text = document ? document->textDocument() : nullptr) {
        keepShapes(text, 0, text->characterCount());
        // Told before the document lays the changed paragraphs out.
        m_changes = connect(text, &QTextDocument::contentsChange, this,
                            [text](int position, int, int added) { keepShapes(text, position, position + added); });
    }
    Q_EMIT documentChanged();
}

void ShapedTextKeeper::keepShapes(QTextDocument *text, int from, int to)
{
    // The end is inclusive: an edit at 10 that adds 5 characters reaches a block starting at 15. A
    // pure deletion, with from equal to to, still visits the block it happened in.
    for (QTextBlock block = text->findBlock(from); block.isValid() && block.position() <= to; block = block.next())
        block.layout()->setCacheEnabled(true);
}
