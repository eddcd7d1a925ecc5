/*
 * Turns Markdown into styled rich text in two steps: MarkdownRichText::toHtml converts it, then
 * styled applies the four colours. The variant without pictures edits the HTML between those
 * steps. Links are judged separately, when a view asks whether one may open.
 */
#include "Features/Markdown/MarkdownDocumentFormat.h"

#include "Features/Markdown/MarkdownRichText.h"
#include "Platform/ExternalLink.h"

#include <QRegularExpression>

namespace {

// cmark-gfm writes every picture as one <img src="…" alt="…" />; its
// alternative text is already escaped.
QString withoutPictures(const QString &html)
{
    static const QRegularExpression picture(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alternative(QStringLiteral("\\balt=\"([^\"]*)\""));
    QString result;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch &match : picture.globalMatch(html)) {
        result += QStringView(html).mid(copied, match.capturedStart() - copied);
        // With no alt attribute the capture is empty and the picture simply disappears; "a<img
        // alt="cat" />b" becomes "acatb".
        result += alternative.match(match.captured()).captured(1);
        copied = match.capturedEnd();
    }
    result += QStringView(html).mid(copied);
    return result;
}

} // namespace

QString MarkdownDocumentFormat::html(const QString &markdown, const QColor &codeBackground, const QColor &quoteBar,
                                     const QColor &link, const QColor &tableRule)
{
    // The colours are matched by position and share one type, so the compiler would not notice two
    // of them swapped.
    return MarkdownRichText::styled(MarkdownRichText::toHtml(markdown), {codeBackground, quoteBar, link, tableRule});
}

QString MarkdownDocumentFormat::htmlWithoutPictures(const QString &markdown, const QColor &codeBackground,
                                                    const QColor &quoteBar, const QColor &link, const QColor &tableRule)
{
    return MarkdownRichText::styled(withoutPictures(MarkdownRichText::toHtml(markdown)),
                                    {codeBackground, quoteBar, link, tableRule});
}

QString MarkdownDocumentFormat::externalLink(const QString &link)
{
    const std::optional<QUrl> url = ExternalLink::externalUrl(link);
    // Full encoding turns spaces and non-ASCII characters into percent escapes.
    return url ? url->toString(QUrl::FullyEncoded) : QString();
}
