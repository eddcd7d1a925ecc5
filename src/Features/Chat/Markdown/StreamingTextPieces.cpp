#include "Features/Chat/Markdown/StreamingTextPieces.h"

#include "Features/Chat/Markdown/AssistantMessageRenderer.h"

StreamingTextPieces::StreamingTextPieces(QObject *parent)
    : AnswerPieceSource(parent)
{
    setPieces({QString()});
}

MessageTextItem *StreamingTextPieces::message() const
{
    return m_message;
}

void StreamingTextPieces::setMessage(MessageTextItem *message)
{
    if (m_message == message)
        return;
    if (m_message)
        disconnect(m_message, nullptr, this, nullptr);
    m_message = message;
    if (message)
        connect(message, &MessageTextItem::contentChanged, this, &StreamingTextPieces::cut);
    cut();
    Q_EMIT messageChanged();
}

void StreamingTextPieces::cut()
{
    setPieces(AssistantMessageRenderer::plainTextPieces(m_message ? m_message->content() : QString(),
                                                        AssistantMessageRenderer::plainPieceLength));
}
