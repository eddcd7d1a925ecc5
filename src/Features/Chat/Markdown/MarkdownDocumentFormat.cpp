/*
 * Turns Markdown into styled HTML in two passes, first the plain conversion, then the four
 * colours, and leaves the decision on external links to ExternalLink.
 */
#include "Features/Chat/Markdown/MarkdownDocumentFormat.h"

#include "Features/Chat/Markdown/MarkdownRichText.h"
#include "Platform/ExternalLink.h"

QString MarkdownDocumentFormat::html(const QString &markdown, const QColor &codeBackground, const QColor &quoteBar,
                                     const QColor &link, const QColor &tableRule)
{
    return MarkdownRichText::styled(MarkdownRichText::toHtml(markdown), {codeBackground, quoteBar, link, tableRule});
}

bool MarkdownDocumentFormat::opensExternally(const QString &link)
{
    return ExternalLink::opensExternally(link);
}
