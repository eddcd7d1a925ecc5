#include "Features/Markdown/MarkdownRichText.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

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

const QString checkedBox = QStringLiteral("<input type=\"checkbox\" checked=\"\" disabled=\"\" />");
const QString uncheckedBox = QStringLiteral("<input type=\"checkbox\" disabled=\"\" />");

bool startsWithAt(const QString &text, qsizetype position, QLatin1StringView tag)
{
    return QStringView(text).mid(position).startsWith(tag);
}

// Qt Quick draws a bullet for every list item whatever its style, so a list
// whose every item is a task becomes indented blocks: its boxes stand alone
// where the bullets would be. cmark-gfm writes each list tag on its own, so
// the tags nest as the lists do and a closing item tag belongs to the
// innermost open list.
struct TagEdit
{
    qsizetype position;
    qsizetype length;
    QString replacement;
};

QString taskListsAsBlocks(const QString &html)
{
    struct OpenList
    {
        qsizetype tagStart;
        qsizetype tagLength;
        int depth;
        bool onlyTasks = true;
        std::vector<std::pair<qsizetype, qsizetype>> itemTags;
    };
    std::vector<OpenList> open;
    std::vector<TagEdit> edits;
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        const auto tagLength = [&] { return html.indexOf(u'>', at) + 1 - at; };
        if (startsWithAt(html, at, QLatin1StringView("<ul>")) || startsWithAt(html, at, QLatin1StringView("<ol"))) {
            open.push_back({at, tagLength(), int(open.size()) + 1});
        } else if (startsWithAt(html, at, QLatin1StringView("<li>")) && !open.empty()) {
            open.back().itemTags.push_back({at, 4});
            if (!startsWithAt(html, at + 4, QLatin1StringView("<input type=\"checkbox\"")))
                open.back().onlyTasks = false;
        } else if (startsWithAt(html, at, QLatin1StringView("</li>")) && !open.empty()) {
            open.back().itemTags.push_back({at, 5});
        } else if ((startsWithAt(html, at, QLatin1StringView("</ul>")) || startsWithAt(html, at, QLatin1StringView("</ol>")))
                   && !open.empty()) {
            OpenList list = std::move(open.back());
            open.pop_back();
            if (!list.onlyTasks || list.itemTags.empty())
                continue;
            const QString blockStart = QStringLiteral("<div style=\"margin-left:%1px\">").arg(40 * (list.depth - 1) + 28);
            edits.push_back({list.tagStart, list.tagLength, {}});
            for (const auto &[position, length] : list.itemTags)
                edits.push_back({position, length, length == 4 ? blockStart : QStringLiteral("</div>")});
            edits.push_back({at, 5, {}});
        }
    }
    std::sort(edits.begin(), edits.end(), [](const TagEdit &a, const TagEdit &b) { return a.position > b.position; });
    QString result = html;
    for (const TagEdit &edit : edits)
        result.replace(edit.position, edit.length, edit.replacement);
    return result;
}

// A loose task item puts its box before the item's paragraph: the box moves
// into it, so box and text share a line.
QString boxesAsCharacters(QString html)
{
    for (const auto &[box, character] : {std::pair{checkedBox, QStringLiteral("\u2611 ")},
                                         std::pair{uncheckedBox, QStringLiteral("\u2610 ")}}) {
        html.replace(box + QStringLiteral(" \n<p>"), QStringLiteral("<p>") + character);
        html.replace(box + u' ', character);
        html.replace(box, character);
    }
    return html;
}

} // namespace

namespace {

using Parser = std::unique_ptr<cmark_parser, decltype(&cmark_parser_free)>;
using Document = std::unique_ptr<cmark_node, decltype(&cmark_node_free)>;

// Safe is cmark-gfm's default; CMARK_OPT_UNSAFE is never passed.
constexpr int options = CMARK_OPT_DEFAULT;

Parser newParser()
{
    registerExtensionsOnce();
    Parser parser(cmark_parser_new(options), &cmark_parser_free);
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist", "tagfilter"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    return parser;
}

Document parse(cmark_parser *parser, const QByteArray &utf8)
{
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    return Document(cmark_parser_finish(parser), &cmark_node_free);
}

QString render(cmark_node *node, cmark_parser *parser)
{
    char *html = cmark_render_html(node, options, cmark_parser_get_syntax_extensions(parser));
    const QString result = QString::fromUtf8(html);
    cmark_get_default_mem_allocator()->free(html);
    return result;
}

// Where a top-level block starts in the UTF-8 source, from its line.
qsizetype lineOffset(const std::vector<qsizetype> &lineStarts, int line)
{
    return lineStarts[std::clamp<qsizetype>(line - 1, 0, qsizetype(lineStarts.size()) - 1)];
}

std::vector<qsizetype> lineStarts(const QByteArray &utf8)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype at = utf8.indexOf('\n'); at >= 0; at = utf8.indexOf('\n', at + 1))
        starts.push_back(at + 1);
    return starts;
}

// Rich text keeps the line break after a document's last block as a space
// at the end of its text, which a selection would copy.
QString withoutTrailingSpace(QString html)
{
    while (!html.isEmpty() && html.back().isSpace())
        html.chop(1);
    return html;
}

} // namespace

QString toHtml(const QString &markdown)
{
    Parser parser = newParser();
    Document document = parse(parser.get(), markdown.toUtf8());
    return render(document.get(), parser.get());
}

QStringList toHtmlPieces(const QString &markdown, qsizetype minimumLength)
{
    Parser parser = newParser();
    const QByteArray utf8 = markdown.toUtf8();
    Document document = parse(parser.get(), utf8);
    const std::vector<qsizetype> starts = lineStarts(utf8);
    QStringList pieces;
    QString piece;
    qsizetype pieceStart = 0;
    for (cmark_node *block = cmark_node_first_child(document.get()); block; block = cmark_node_next(block)) {
        const qsizetype blockStart = lineOffset(starts, cmark_node_get_start_line(block));
        if (!piece.isEmpty() && blockStart - pieceStart >= minimumLength) {
            pieces.append(withoutTrailingSpace(std::exchange(piece, {})));
            pieceStart = blockStart;
        }
        piece += render(block, parser.get());
    }
    if (!piece.isEmpty() || pieces.isEmpty())
        pieces.append(withoutTrailingSpace(piece));
    return pieces;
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
    result = boxesAsCharacters(taskListsAsBlocks(result));
    // Tables of the answer get ruled cells with room in them.
    result.replace(QLatin1String("<table>"),
                   QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                                  "style=\"border-collapse:collapse; border-style:solid; border-color:%1\">")
                       .arg(palette.tableRule.name(QColor::HexArgb)));
    return result;
}

} // namespace MarkdownRichText
