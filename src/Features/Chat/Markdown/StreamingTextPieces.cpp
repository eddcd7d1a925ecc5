#include "Features/Chat/Markdown/StreamingTextPieces.h"

#include "Features/Chat/Markdown/AssistantMessageRenderer.h"

#include <utility>

StreamingTextPieces::StreamingTextPieces(QObject *parent)
    : QObject(parent)
{
}

QString StreamingTextPieces::text() const
{
    return m_text;
}

void StreamingTextPieces::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    QStringList pieces = AssistantMessageRenderer::plainTextPieces(text, AssistantMessageRenderer::plainPieceLength);
    Q_EMIT textChanged();
    if (pieces == m_pieces)
        return;
    m_pieces = std::move(pieces);
    Q_EMIT piecesChanged();
}

QStringList StreamingTextPieces::pieces() const
{
    return m_pieces;
}
