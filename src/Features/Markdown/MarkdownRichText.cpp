#include "Features/Markdown/MarkdownRichText.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <optional>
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

// Around the text of a code block, inside its box.
constexpr int codePadding = 8;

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

// Qt's rich text numbers every list from 1, drops an empty item, and puts
// an item's marker on a line of its own above a quote or a code block (both
// tables here). So an ordered list, and a bullet list with an item that
// starts with such a block, becomes a table of its markers beside its items;
// an empty item of any other bullet list gets a space to hold its line. Runs
// on cmark-gfm's own tags, after taskListsAsBlocks.
QString listStart(const QString &html, qsizetype tagStart, qsizetype tagEnd)
{
    static const QLatin1StringView attribute("start=\"");
    const qsizetype at = QStringView(html).sliced(tagStart, tagEnd - tagStart).indexOf(attribute);
    if (at < 0)
        return QStringLiteral("1");
    const qsizetype digits = tagStart + at + attribute.size();
    return html.mid(digits, html.indexOf(u'"', digits) - digits);
}

bool startsWithBlockTable(const QString &html, qsizetype at)
{
    return startsWithAt(html, at, QLatin1StringView("\n<blockquote>")) || startsWithAt(html, at, QLatin1StringView("\n<pre>"));
}

// Where the bullet lists start that have an item starting with a quote or code.
std::vector<qsizetype> bulletListsAsTables(const QString &html)
{
    std::vector<std::pair<qsizetype, bool>> open;
    std::vector<qsizetype> found;
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        if (startsWithAt(html, at, QLatin1StringView("<ul>")) || startsWithAt(html, at, QLatin1StringView("<ol"))) {
            open.push_back({at, html.at(at + 1) == u'u'});
        } else if ((startsWithAt(html, at, QLatin1StringView("</ul>")) || startsWithAt(html, at, QLatin1StringView("</ol>")))
                   && !open.empty()) {
            open.pop_back();
        } else if (startsWithAt(html, at, QLatin1StringView("<li>")) && !open.empty() && open.back().second
                   && startsWithBlockTable(html, at + 4)
                   && (found.empty() || found.back() != open.back().first)) {
            found.push_back(open.back().first);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Rich text keeps no space above a table, and below one only what the next
// block brings: a list as a table takes the space a list would have. Not
// at the edges of the HTML: a piece that starts or ends with one gets that
// space from the column, which knows the table by its class.
QString listMargins(const QString &html, bool first, qsizetype end)
{
    QStringList margins;
    if (!first)
        margins << QStringLiteral("margin-top:12px");
    const QStringView next = QStringView(html).sliced(end).trimmed();
    if (next.startsWith(u"<div") || next.startsWith(u"<hr"))
        margins << QStringLiteral("margin-bottom:12px");
    return margins.isEmpty() ? QString() : QStringLiteral(" style=\"%1\"").arg(margins.join(u"; "));
}

// The bullets Qt draws for the first, second and deeper levels.
QString bulletAt(qsizetype depth)
{
    return depth == 0 ? QStringLiteral("\u2022") : depth == 1 ? QStringLiteral("\u25E6") : QStringLiteral("\u25AA");
}

QString listsAsTables(const QString &html)
{
    struct OpenList
    {
        bool table = false;
        bool ordered = false;
        qulonglong next = 1;
        QString bullet;
        bool first = false;
        qsizetype styleAt = 0;
    };
    const std::vector<qsizetype> bulletTables = bulletListsAsTables(html);
    std::vector<OpenList> open;
    QString result;
    result.reserve(html.size() + html.size() / 4);
    qsizetype copied = 0;
    const auto replaceTag = [&](qsizetype at, qsizetype length, const QString &replacement) {
        result += QStringView(html).sliced(copied, at - copied);
        result += replacement;
        copied = at + length;
    };
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        const qsizetype tagEnd = html.indexOf(u'>', at) + 1;
        if (tagEnd <= 0)
            break;
        const bool ordered = startsWithAt(html, at, QLatin1StringView("<ol"));
        if (ordered || startsWithAt(html, at, QLatin1StringView("<ul>"))) {
            const bool table = ordered || std::binary_search(bulletTables.begin(), bulletTables.end(), at);
            open.push_back({table, ordered, ordered ? listStart(html, at, tagEnd).toULongLong() : 0,
                            bulletAt(qsizetype(open.size())), at == 0});
            if (!table)
                continue;
            replaceTag(at, tagEnd - at,
                       QStringLiteral("<table class=\"%1\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"")
                           .arg(QLatin1StringView(listTableClass)));
            open.back().styleAt = result.size();
            result += u'>';
        } else if (startsWithAt(html, at, QLatin1StringView("<li>")) && !open.empty()) {
            const bool empty = startsWithAt(html, tagEnd, QLatin1StringView("</li>"));
            if (!open.back().table) {
                if (empty)
                    replaceTag(at, tagEnd - at, QStringLiteral("<li>&nbsp;"));
                continue;
            }
            // A loose item's paragraph has margins, a code block's box its
            // padding: its marker gets the same, to sit on its first line.
            const bool paragraph = startsWithAt(html, tagEnd, QLatin1StringView("\n<p>"));
            const bool code = startsWithAt(html, tagEnd, QLatin1StringView("\n<pre>"));
            OpenList &list = open.back();
            const QString marker = list.ordered ? QString::number(list.next++) + u'.' : list.bullet;
            replaceTag(at, tagEnd - at,
                       QStringLiteral("<tr><td width=\"40\" align=\"right\" valign=\"top\" style=\"padding-right:6px%1\">"
                                      "%2</td><td valign=\"top\">%3")
                           .arg(code ? QStringLiteral("; padding-top:%1px").arg(codePadding) : QString(),
                                paragraph ? QStringLiteral("<p>%1</p>").arg(marker) : marker,
                                empty ? QStringLiteral("&nbsp;") : QString()));
        } else if (startsWithAt(html, at, QLatin1StringView("</li>")) && !open.empty() && open.back().table) {
            replaceTag(at, tagEnd - at, QStringLiteral("</td></tr>"));
        } else if ((startsWithAt(html, at, QLatin1StringView("</ol>")) || startsWithAt(html, at, QLatin1StringView("</ul>")))
                   && !open.empty()) {
            const OpenList list = open.back();
            open.pop_back();
            if (!list.table)
                continue;
            replaceTag(at, tagEnd - at, QStringLiteral("</table>"));
            if (open.empty())
                result.insert(list.styleAt, listMargins(html, list.first, tagEnd));
        }
    }
    result += QStringView(html).sliced(copied);
    return result;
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

namespace {

// Walks a parsed document in source order and finds each text and code
// span's literal in the source, from where the one before ended: the
// positions cmark-gfm gives inline nodes are off after a line's indent, so
// only their lines and their literals are trusted. A literal that escapes
// or entities changed is not found, and its text counts as neither.
class SourceWalk
{
public:
    SourceWalk(const QByteArray &utf8, const std::vector<qsizetype> &lineStarts)
        : m_utf8(utf8)
        , m_lineStarts(lineStarts)
    {
    }

    void enterLine(int line)
    {
        if (line > 0)
            m_cursor = std::max(m_cursor, lineOffset(m_lineStarts, line));
    }

    // Link reference definitions leave no node, only a paragraph that starts
    // after them yet claims their first line, as do its first texts.
    void enterParagraph(int line, int column)
    {
        static const QRegularExpression definition(QStringLiteral(R"(^[ \t>]*\[(?:[^\]\\\n]|\\.)+\]:)"));
        enterLine(line);
        qsizetype from = m_cursor + std::max(column - 1, 0);
        while (line > 0 && line <= qsizetype(m_lineStarts.size())) {
            const qsizetype end = line < qsizetype(m_lineStarts.size()) ? lineOffset(m_lineStarts, line + 1) : m_utf8.size();
            if (from >= end || !definition.match(QString::fromUtf8(m_utf8.sliced(from, end - from))).hasMatch())
                break;
            m_cursor = from = end;
            ++line;
        }
    }

    // The source range of the literal, when found.
    std::optional<std::pair<qsizetype, qsizetype>> find(const char *literal)
    {
        const QByteArray text(literal);
        if (text.isEmpty())
            return std::nullopt;
        const qsizetype at = m_utf8.indexOf(text, m_cursor);
        if (at < 0)
            return std::nullopt;
        m_cursor = at + text.size();
        return std::pair{at, m_cursor};
    }

private:
    const QByteArray &m_utf8;
    const std::vector<qsizetype> &m_lineStarts;
    qsizetype m_cursor = 0;
};

// UTF-8 offsets that only grow, as UTF-16 ones.
class OffsetMap
{
public:
    explicit OffsetMap(const QByteArray &utf8)
        : m_utf8(utf8)
    {
    }

    qsizetype utf16(qsizetype byte)
    {
        m_utf16 += QString::fromUtf8(m_utf8.constData() + m_byte, byte - m_byte).size();
        m_byte = byte;
        return m_utf16;
    }

private:
    const QByteArray &m_utf8;
    qsizetype m_byte = 0;
    qsizetype m_utf16 = 0;
};

void append(QList<SourceRange> &ranges, SourceRange range)
{
    if (!ranges.isEmpty() && ranges.last().end == range.start)
        ranges.last().end = range.end;
    else
        ranges.append(range);
}

} // namespace

TextRanges textRanges(const QString &markdown)
{
    Parser parser = newParser();
    const QByteArray utf8 = markdown.toUtf8();
    Document document = parse(parser.get(), utf8);
    const std::vector<qsizetype> starts = lineStarts(utf8);
    SourceWalk walk(utf8, starts);
    OffsetMap offsets(utf8);
    TextRanges ranges;
    int insideLinks = 0;
    std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark_iter_new(document.get()), &cmark_iter_free);
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(iter.get());
        const cmark_node_type type = cmark_node_get_type(node);
        const bool link = type == CMARK_NODE_LINK || type == CMARK_NODE_IMAGE;
        if (event == CMARK_EVENT_EXIT) {
            insideLinks -= link ? 1 : 0;
            continue;
        }
        if (type == CMARK_NODE_PARAGRAPH)
            walk.enterParagraph(cmark_node_get_start_line(node), cmark_node_get_start_column(node));
        else
            walk.enterLine(cmark_node_get_start_line(node));
        insideLinks += link ? 1 : 0;
        if (type != CMARK_NODE_TEXT && type != CMARK_NODE_CODE)
            continue;
        const auto found = walk.find(cmark_node_get_literal(node));
        if (!found || (type == CMARK_NODE_TEXT && insideLinks > 0))
            continue;
        const SourceRange range{offsets.utf16(found->first), offsets.utf16(found->second)};
        append(type == CMARK_NODE_TEXT ? ranges.plainText : ranges.codeSpans, range);
    }
    return ranges;
}

QString styled(const QString &html, const Palette &palette)
{
    // With alpha: translucent tokens then tint whatever the text lies on.
    const QString code = palette.codeBackground.name(QColor::HexArgb);
    const QString bar = palette.quoteBar.name(QColor::HexArgb);
    const QString link = palette.link.name(QColor::HexArgb);
    // cmark-gfm writes these tags itself; in safe mode raw HTML of the answer
    // never reaches the output, so every match is one of its own.
    QString result = listsAsTables(taskListsAsBlocks(html));
    result.replace(QLatin1String("<pre>"),
                   QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"%1\" "
                                  "bgcolor=\"%2\"><tr><td><pre>")
                       .arg(codePadding)
                       .arg(code));
    result.replace(QLatin1String("</pre>"), QLatin1String("</pre></td></tr></table>"));
    // Rich text would fold the runs of spaces a code span keeps.
    result.replace(QLatin1String("<code>"),
                   QStringLiteral("<code style=\"background-color:%1; white-space:pre-wrap\">").arg(code));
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
    result = boxesAsCharacters(result);
    // An empty heading keeps its line, also as the last block of a piece.
    static const QRegularExpression emptyHeading(QStringLiteral("<h([1-6])></h\\1>"));
    result.replace(emptyHeading, QStringLiteral("<h\\1>&nbsp;</h\\1>"));
    // Tables of the answer get ruled cells with room in them.
    result.replace(QLatin1String("<table>"),
                   QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                                  "style=\"border-collapse:collapse; border-style:solid; border-color:%1\">")
                       .arg(palette.tableRule.name(QColor::HexArgb)));
    return result;
}

} // namespace MarkdownRichText
