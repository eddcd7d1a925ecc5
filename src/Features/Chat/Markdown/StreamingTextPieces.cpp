#include "Features/Chat/Markdown/StreamingTextPieces.h"

#include "Features/Chat/Markdown/AssistantMessageRenderer.h"

StreamingTextPieces::StreamingTextPieces(QObject *parent)
    : AnswerPieceSource(parent)
{
    setPieces({QString()});
}

void StreamingTextPieces::rebuild()
{
    setPieces(AssistantMessageRenderer::plainTextPieces(messageText(), AssistantMessageRenderer::plainPieceLength));
}
