/*
 * Mirrors a growing text into a QTextDocument. Setting the document or the text both end in
 * write(), which inserts just the new tail when the document still holds the previous text, and
 * otherwise replaces everything.
 */
#include "Features/Chat/Markdown/StreamingTextFeed.h"

#include <QTextCursor>
#include <QTextDocument>

#include <utility>

StreamingTextFeed::StreamingTextFeed(QObject *parent)
    : QObject(parent)
{
}

QQuickTextDocument *StreamingTextFeed::document() const
{
    return m_document;
}

void StreamingTextFeed::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    // A read-only view: appends need no undo history.
    if (QTextDocument *text = document ? document->textDocument() : nullptr)
        text->setUndoRedoEnabled(false);
    // An empty previous text rules out the append path, so a newly set document gets the whole
    // text.
    write({});
    Q_EMIT documentChanged();
}

QString StreamingTextFeed::text() const
{
    return m_text;
}

void StreamingTextFeed::setText(const QString &text)
{
    if (m_text == text)
        return;
    const QString previous = std::exchange(m_text, text);
    write(previous);
    Q_EMIT textChanged();
}

void StreamingTextFeed::write(const QString &previous)
{
    QTextDocument *document = m_document ? m_document->textDocument() : nullptr;
    if (!document)
        return;
    // The document may have been changed by someone else since the last write.
    const bool grew = !previous.isEmpty() && m_text.startsWith(previous) && document->characterCount() - 1 == previous.size();
    // characterCount() includes the final paragraph separator, hence the minus 1: with "Hel"
    // written it is 4, and a text of "Hello" then inserts only "lo".
    if (!grew) {
        document->setPlainText(m_text);
        return;
    }
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(m_text.sliced(previous.size()));
}
