/*
 * Two scans that tell whether a Markdown text holds math delimiters or certain HTML tags. Both try
 * a plain character search before a regular expression and neither parses Markdown, so a match
 * inside a code block counts too.
 */
#include "Features/Markdown/MarkdownSyntax.h"

#include <QRegularExpression>

namespace MarkdownSyntax {

bool containsMathSyntax(const QString &text)
{
    // Character searches rather than substring ones: the timeline asks this of
    // every finished reply when a chat opens.
    const QStringView view(text);
    for (qsizetype at = view.indexOf(u'\\'); at >= 0; at = view.indexOf(u'\\', at + 1)) {
        const QStringView rest = view.sliced(at + 1);
        if (rest.startsWith(u'(') || rest.startsWith(u'[') || rest.startsWith(u"begin{"))
            return true;
    }
    const qsizetype firstDollar = view.indexOf(u'$');
    if (firstDollar < 0)
        return false;
    for (qsizetype at = firstDollar; at >= 0; at = view.indexOf(u'$', at + 1)) {
        if (at + 1 < view.size() && view[at + 1] == u'$')
            return true;
    }
    // A single-dollar pair must sit on one line, hold 1 to 160 characters and have no ASCII letter
    // or digit touching it outside: "$x$" matches, "$5 and $6" does not, since a 6 follows the
    // second dollar.
    static const QRegularExpression inlineMath(QStringLiteral(R"((?<![A-Za-z0-9])\$[^\n$]{1,160}\$(?![A-Za-z0-9]))"));
    return inlineMath.isValid() && inlineMath.match(text).hasMatch();
}

bool containsHtmlBlockTag(const QString &text)
{
    if (!text.contains(QLatin1Char('<')))
        return false;
    static const QRegularExpression blockTag(
        QStringLiteral(R"(<\s*(table|thead|tbody|tr|td|th|div|details|summary|img|video|audio|iframe|style|script|br|hr)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return blockTag.isValid() && blockTag.match(text).hasMatch();
}

} // namespace MarkdownSyntax
