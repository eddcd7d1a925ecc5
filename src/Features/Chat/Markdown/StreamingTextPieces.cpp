#include "Features/Chat/Markdown/StreamingTextPieces.h"

#include "Features/Chat/Markdown/AssistantMessageRenderer.h"

StreamingTextPieces::StreamingTextPieces(QObject *parent)
    : AnswerPieceSource(parent)
{
    setPieces({QString()});
}

void StreamingTextPieces::rebuild()
{
    const QString text = messageText();
    QStringList cut = pieces();
    // Cuts depend on the text before them only: text that kept every piece
    // but the last is cut again from there.
    const qsizetype finished = m_cutText.size() - (cut.isEmpty() ? 0 : cut.constLast().size());
    if (finished > 0 && text.size() >= finished && QStringView(text).first(finished) == QStringView(m_cutText).first(finished)) {
        cut.removeLast();
        cut += AssistantMessageRenderer::plainTextPieces(text.sliced(finished), AssistantMessageRenderer::plainPieceLength);
    } else {
        cut = AssistantMessageRenderer::plainTextPieces(text, AssistantMessageRenderer::plainPieceLength);
    }
    m_cutText = text;
    setPieces(std::move(cut));
}
