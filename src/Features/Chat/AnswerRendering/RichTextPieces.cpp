/*
 * Turns a message's text, a workspace path and four colours into rich text pieces through the
 * shared renderer. Each setter that changes a value rebuilds the pieces before it emits its
 * signal. While QML is still creating the object, rebuilds are held back until componentComplete
 * runs one with everything set.
 */
#include "Features/Chat/AnswerRendering/RichTextPieces.h"

#include "Features/Chat/AnswerRendering/AssistantMessageRenderer.h"

RichTextPieces::RichTextPieces(QObject *parent)
    : AnswerPieceSource(parent)
{
}

QString RichTextPieces::workspaceRootPath() const
{
    return m_workspaceRootPath;
}

void RichTextPieces::setWorkspaceRootPath(const QString &path)
{
    if (m_workspaceRootPath == path)
        return;
    m_workspaceRootPath = path;
    rebuild();
    Q_EMIT workspaceRootPathChanged();
}

void RichTextPieces::setCodeBackground(const QColor &colour)
{
    setColour(m_codeBackground, colour);
}

void RichTextPieces::setQuoteBar(const QColor &colour)
{
    setColour(m_quoteBar, colour);
}

void RichTextPieces::setLink(const QColor &colour)
{
    setColour(m_link, colour);
}

void RichTextPieces::setTableRule(const QColor &colour)
{
    setColour(m_tableRule, colour);
}

void RichTextPieces::setColour(QColor &member, const QColor &colour)
{
    if (member == colour)
        return;
    member = colour;
    rebuild();
    Q_EMIT coloursChanged();
}

// Built once when created with all its properties, not once per property.
void RichTextPieces::classBegin()
{
    // The flag starts out true, so an object made in C++, where these two callbacks do not run,
    // rebuilds on every change.
    m_complete = false;
}

void RichTextPieces::componentComplete()
{
    m_complete = true;
    rebuild();
}

void RichTextPieces::rebuild()
{
    if (!m_complete)
        return;
    setPieces(AssistantMessageRenderer::richTextPieces(
        messageText(), m_workspaceRootPath, MarkdownRichText::Palette{m_codeBackground, m_quoteBar, m_link, m_tableRule}));
}
