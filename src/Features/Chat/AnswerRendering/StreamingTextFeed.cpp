/*
 * Mirrors a text property into a text document, choosing on each write between appending the new
 * tail and replacing everything. The choice compares the previous and current text, both without
 * their closing line end, and checks the document's length.
 */
#include "Features/Chat/AnswerRendering/StreamingTextFeed.h"

#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace {

// Removes one line end at most: "a\n\n" is shown as "a\n". The view points into the given string,
// which must outlive it.
QStringView shown(const QString &text)
{
    QStringView view(text);
    if (view.endsWith(u"\r\n"))
        view.chop(2);
    else if (view.endsWith(u'\n') || view.endsWith(u'\r'))
        view.chop(1);
    return view;
}

} // namespace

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
    // An empty previous text rules out appending, so the new document is filled from scratch.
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
    const QStringView before = shown(previous);
    const QStringView now = shown(m_text);
    // The document may have been changed by someone else since the last write.
    const bool grew = !before.isEmpty() && now.startsWith(before) && document->characterCount() - 1 == before.size();
    // A document counts one closing separator: "Hel" has 4 characters, so 4 - 1 matches and
    // "Hello" appends "lo".
    if (!grew) {
        document->setPlainText(now.toString());
        return;
    }
    // Reached when only the hidden line end arrived, as from "abc" to "abc\n".
    if (now.size() == before.size())
        return;
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(now.sliced(before.size()).toString());
}
