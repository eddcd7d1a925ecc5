/*
 * Holds the list of pieces; setting an equal list emits nothing.
 */
#include "Features/Chat/Markdown/AnswerPieceSource.h"

#include <utility>

AnswerPieceSource::AnswerPieceSource(QObject *parent)
    : QObject(parent)
{
}

QStringList AnswerPieceSource::pieces() const
{
    return m_pieces;
}

void AnswerPieceSource::setPieces(QStringList pieces)
{
    if (pieces == m_pieces)
        return;
    // Stored before the signal, so a slot that calls pieces() gets the new list.
    m_pieces = std::move(pieces);
    Q_EMIT piecesChanged();
}
