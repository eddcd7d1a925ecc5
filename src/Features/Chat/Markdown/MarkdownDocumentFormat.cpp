#include "Features/Chat/Markdown/MarkdownDocumentFormat.h"

#include "Features/Chat/Markdown/MarkdownRichText.h"

QString MarkdownDocumentFormat::html(const QString &markdown, const QColor &codeBackground, const QColor &quoteBar,
                                     const QColor &link, const QColor &tableRule)
{
    return MarkdownRichText::styled(MarkdownRichText::toHtml(markdown), {codeBackground, quoteBar, link, tableRule});
}
