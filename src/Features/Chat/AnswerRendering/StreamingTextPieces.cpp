#include "Features/Chat/AnswerRendering/StreamingTextPieces.h"

#include "Features/Chat/AnswerRendering/AssistantMessageRenderer.h"

StreamingTextPieces::StreamingTextPieces(QObject *parent)
    : AnswerPieceSource(parent)
{
    setPieces({QString()});
}

void StreamingTextPieces::rebuild()
{
    const QString text = messageText();
    // Cuts depend on the text before them only: text that kept every
    // finished piece is cut again from the growing one on.
    const qsizetype finished = m_cutText.size() - m_growing.size();
    if (finished > 0 && text.size() >= finished && QStringView(text).first(finished) == QStringView(m_cutText).first(finished)) {
        m_finished += AssistantMessageRenderer::plainTextPieces(text.sliced(finished), AssistantMessageRenderer::plainPieceLength);
    } else {
        m_finished = AssistantMessageRenderer::plainTextPieces(text, AssistantMessageRenderer::plainPieceLength);
    }
    m_growing = m_finished.takeLast();
    m_cutText = text;
    // Only a short tail is laid out again on each delta: the growing piece's
    // settled lines are appended to their item a bounded slice at a time.
    // A reply that ends where it was cut shows no empty line under it.
    if (m_growing.isEmpty() && !m_finished.isEmpty())
        setPieces(m_finished);
    else
        setPieces(m_finished + AssistantMessageRenderer::settledAndTail(m_growing, AssistantMessageRenderer::plainTailLength));
}
