#include "Features/Chat/Markdown/MarkdownRichText.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <memory>

namespace MarkdownRichText {

namespace {

void registerExtensionsOnce()
{
    static const bool registered = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

QString toHtml(const QString &markdown)
{
    registerExtensionsOnce();
    // Safe is cmark-gfm's default; CMARK_OPT_UNSAFE is never passed.
    const int options = CMARK_OPT_DEFAULT;
    std::unique_ptr<cmark_parser, decltype(&cmark_parser_free)> parser(cmark_parser_new(options), &cmark_parser_free);
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist", "tagfilter"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser.get(), utf8.constData(), size_t(utf8.size()));
    std::unique_ptr<cmark_node, decltype(&cmark_node_free)> document(cmark_parser_finish(parser.get()), &cmark_node_free);
    char *html = cmark_render_html(document.get(), options, cmark_parser_get_syntax_extensions(parser.get()));
    const QString result = QString::fromUtf8(html);
    cmark_get_default_mem_allocator()->free(html);
    return result;
}

QString styled(const QString &html, const Palette &palette)
{
    // With alpha: translucent tokens then tint whatever the text lies on.
    const QString code = palette.codeBackground.name(QColor::HexArgb);
    const QString bar = palette.quoteBar.name(QColor::HexArgb);
    const QString link = palette.link.name(QColor::HexArgb);
    // cmark-gfm writes these tags itself; in safe mode raw HTML of the answer
    // never reaches the output, so every match is one of its own.
    QString result = html;
    result.replace(QLatin1String("<pre>"),
                   QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"8\" "
                                  "bgcolor=\"%1\"><tr><td><pre>")
                       .arg(code));
    result.replace(QLatin1String("</pre>"), QLatin1String("</pre></td></tr></table>"));
    result.replace(QLatin1String("<code>"), QStringLiteral("<code style=\"background-color:%1\">").arg(code));
    result.replace(QLatin1String("<blockquote>"),
                   QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                                  "<td width=\"3\" bgcolor=\"%1\"></td><td width=\"10\"></td><td>")
                       .arg(bar));
    result.replace(QLatin1String("</blockquote>"), QLatin1String("</td></tr></table>"));
    result.replace(QLatin1String("<a href="), QStringLiteral("<a style=\"color:%1\" href=").arg(link));
    // Rich text knows neither <del> nor form inputs: strike with <s>, and
    // show task-list boxes as characters.
    result.replace(QLatin1String("<del>"), QLatin1String("<s>"));
    result.replace(QLatin1String("</del>"), QLatin1String("</s>"));
    result.replace(QLatin1String("<input type=\"checkbox\" checked=\"\" disabled=\"\" />"), QStringLiteral("\u2611"));
    result.replace(QLatin1String("<input type=\"checkbox\" disabled=\"\" />"), QStringLiteral("\u2610"));
    // Tables of the answer get room in their cells.
    result.replace(QLatin1String("<table>"), QLatin1String("<table cellspacing=\"0\" cellpadding=\"4\">"));
    return result;
}

} // namespace MarkdownRichText
