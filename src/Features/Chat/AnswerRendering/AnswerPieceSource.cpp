/*
 * Keeps a message and the pieces last cut from its text: a new message or changed content runs the
 * subclass's rebuild(), and setPieces() signals only a list that differs.
 */
#include "Features/Chat/AnswerRendering/AnswerPieceSource.h"

#include <utility>

AnswerPieceSource::AnswerPieceSource(QObject *parent)
    : QObject(parent)
{
}

MessageTextItem *AnswerPieceSource::message() const
{
    return m_message;
}

void AnswerPieceSource::setMessage(MessageTextItem *message)
{
    if (m_message == message)
        return;
    // Otherwise edits to the replaced message would still trigger a rebuild of the new one's text.
    if (m_message)
        disconnect(m_message, nullptr, this, nullptr);
    m_message = message;
    if (message)
        connect(message, &MessageTextItem::contentChanged, this, &AnswerPieceSource::rebuild);
    rebuild();
    Q_EMIT messageChanged();
}

QString AnswerPieceSource::messageText() const
{
    return m_message ? m_message->content() : QString();
}

QStringList AnswerPieceSource::pieces() const
{
    return m_pieces;
}

void AnswerPieceSource::setPieces(QStringList pieces)
{
    if (pieces == m_pieces)
        return;
    m_pieces = std::move(pieces);
    Q_EMIT piecesChanged();
}
