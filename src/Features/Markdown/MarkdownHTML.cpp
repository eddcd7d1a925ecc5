/*
 * Turns Markdown into an HTML fragment, or a whole page, with regular expressions and a walk over
 * the lines. convertMarkdown first swaps display formulas for markers, then emitBlock picks an
 * emitter for the line at the walk's index; the emitter appends its HTML and moves the index past
 * what it used. Text inside blocks goes through processInline, which escapes it before adding
 * tags, while code blocks are only escaped. The formulas return once all blocks are done.
 * buildHTML adds styles, scripts and a content policy that share one nonce.
 */
#include "Features/Markdown/MarkdownHTML.h"

#include "Features/Markdown/MarkdownPageScheme.h"
#include "Features/Markdown/MarkdownSyntax.h"
#include "Features/Markdown/MathRenderAssets.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace MarkdownHTML {

namespace {

// Tested as a prefix, so "```cpp" opens a block as well.
const QString codeFence = QStringLiteral("```");

// The lazy match makes two formulas of "$$a$$ b $$c$$", and [\s\S] lets one formula run over
// several lines, where a dot would stop at the newline.
constexpr const char *displayMathPattern = R"(\$\$([\s\S]*?)\$\$)";
// Group 1 is the alt text and group 2 the source; the link pattern keeps the same order, and the
// replacers read both by number.
constexpr const char *imagePattern = R"(!\[([^\]]*)\]\(([^)]+)\))";
constexpr const char *linkPattern = R"(\[([^\]]+)\]\(([^)]+)\))";
constexpr const char *boldAsteriskPattern = R"(\*\*(.+?)\*\*)";
constexpr const char *boldUnderscorePattern = R"(__(.+?)__)";
// The lookarounds ask for a lone asterisk at each end, so a leftover "**" is not taken for
// emphasis.
constexpr const char *italicAsteriskPattern = R"((?<!\*)\*(?!\*)(.+?)(?<!\*)\*(?!\*))";
// No word character may touch the outer sides: "_word_" is emphasised, snake_case_name stays as
// written.
constexpr const char *italicUnderscorePattern = R"((?<![\w])_(.+?)_(?![\w]))";
constexpr const char *strikethroughPattern = R"(~~(.+?)~~)";
constexpr const char *inlineCodePattern = R"(`([^`]+)`)";
// Inline code is matched first so that dollars inside it stay as written.
constexpr const char *codeOrDollarMathPattern = R"((`[^`]+`)|(?<![A-Za-z0-9])\$([^\n$]{1,160})\$(?![A-Za-z0-9]))";
constexpr const char *schemePattern = R"(^([A-Za-z][A-Za-z0-9+.\-]*):)";

// Every pattern is compiled once per process; compiled expressions are safe to share across threads.
const QRegularExpression &regex(const char *pattern)
{
    static const QHash<const char *, QRegularExpression> compiled = [] {
        QHash<const char *, QRegularExpression> expressions;
        for (const char *each : {displayMathPattern, imagePattern, linkPattern, boldAsteriskPattern, boldUnderscorePattern,
                                 italicAsteriskPattern, italicUnderscorePattern, strikethroughPattern, inlineCodePattern,
                                 codeOrDollarMathPattern, schemePattern})
            expressions.insert(each, QRegularExpression(QString::fromLatin1(each)));
        return expressions;
    }();
    // The keys are compared as addresses, not as text, so callers must pass one of the constants
    // above. A new pattern has to join the list too, because a missing key gives the end iterator,
    // which must not be dereferenced.
    return *compiled.find(pattern);
}

QString escapeHTML(QString text)
{
    // The ampersand goes first; later it would also hit the escapes made below and turn "&lt;"
    // into "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    // Link targets and image sources end up in double-quoted attributes, where a raw quote would
    // end the value early.
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return text;
}

using Replacer = QString (*)(const QRegularExpressionMatch &);

// Copies the text between matches and puts the replacer's result in place of each match. Inserted
// text is not scanned again by the same pattern, but the next pattern in processInline does see
// it.
QString replaceAll(const QString &text, const char *pattern, Replacer replacer)
{
    const QRegularExpression &expression = regex(pattern);
    if (!expression.isValid())
        return text;
    QString result;
    qsizetype last = 0;
    for (auto it = expression.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += replacer(match);
        last = match.capturedEnd();
    }
    // Still zero means that nothing matched, so the input goes back without a rebuilt copy.
    if (last == 0)
        return text;
    result += QStringView(text).mid(last);
    return result;
}

QString linkScheme(const QString &target)
{
    const QRegularExpressionMatch match = regex(schemePattern).match(target);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool isAllowedLinkTarget(const QString &target)
{
    const QString scheme = linkScheme(target);
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"qvxfile";
}

bool isAllowedImageSource(const QString &source)
{
    const QString scheme = linkScheme(source);
    // "data:" takes five characters, so mid(5, 6) is the start of the media type: "data:image/png"
    // passes and "data:text/html" does not.
    return scheme == u"https" || (scheme == u"data" && source.mid(5, 6).compare(u"image/", Qt::CaseInsensitive) == 0);
}

QString replaceImage(const QRegularExpressionMatch &match)
{
    // An image from anywhere else would be fetched from the disk or a plain-text host: show its alt text.
    if (!isAllowedImageSource(match.captured(2)))
        return match.captured(1);
    // One arg call fills both places in a single pass. With chained calls, a "%20" in the source
    // would be read as a place marker. Both values were already escaped by processInline.
    return QStringLiteral("<img src=\"%1\" alt=\"%2\">").arg(match.captured(2), match.captured(1));
}

QString replaceLink(const QRegularExpressionMatch &match)
{
    if (!isAllowedLinkTarget(match.captured(2)))
        return match.captured(1);
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(match.captured(2), match.captured(1));
}

// "$x^2$" becomes "\(x^2\)". In "costs $5 and $10" nothing matches, because the second dollar is
// followed by a digit and so cannot close a formula.
QString replaceCodeOrDollarMath(const QRegularExpressionMatch &match)
{
    // Group 1 is inline code. It goes back with its backticks, since the inline code pattern still
    // has to find it at the end of processInline.
    if (match.capturedLength(1) > 0)
        return match.captured(1);
    return QLatin1String("\\(") + match.captured(2) + QLatin1String("\\)");
}

QString wrapIn(const QRegularExpressionMatch &match, QLatin1String open, QLatin1String close)
{
    return open + match.captured(1) + close;
}

bool startsWithByte(const QString &text, QChar byte)
{
    return !text.isEmpty() && text.front() == byte;
}

// Returns 1 to 6, or 0 for a line that is no heading: "## Title" gives 2, while "#tag" and seven
// hashes give 0. The space is required, and emitBlock counts on it when it skips level + 1
// characters.
int headingLevel(const QString &trimmed)
{
    int count = 0;
    while (count < trimmed.size() && trimmed.at(count) == u'#')
        ++count;
    if (count < 1 || count > 6 || count >= trimmed.size() || trimmed.at(count) != u' ')
        return 0;
    return count;
}

bool isUnorderedListItem(const QString &text)
{
    return text.size() >= 2 && (text[0] == u'*' || text[0] == u'+' || text[0] == u'-') && text[1] == u' ';
}

// Returns the text after the number, or nothing if the line is no list item. For "12. Pour" digits
// is 2, the dot and space sit at 2 and 3, and the content starts at 4.
std::optional<QString> orderedListContent(const QString &text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text.at(digits) >= u'0' && text.at(digits) <= u'9')
        ++digits;
    if (digits == 0 || digits + 1 >= text.size() || text.at(digits) != u'.' || text.at(digits + 1) != u' ')
        return std::nullopt;
    return text.mid(digits + 2);
}

bool isRuleLine(const QString &trimmed)
{
    // The length test only spares short lines the scan; isHorizontalRule asks for three markers
    // anyway.
    return trimmed.size() >= 3 && isHorizontalRule(trimmed);
}

// Must name every block start that emitBlock knows. A kind added there but not here would be
// swallowed by a paragraph standing directly above it.
bool endsParagraph(const QString &trimmed)
{
    return trimmed.isEmpty() || trimmed.startsWith(codeFence) || startsWithByte(trimmed, u'|')
        || startsWithByte(trimmed, u'>') || headingLevel(trimmed) > 0 || isUnorderedListItem(trimmed)
        || orderedListContent(trimmed).has_value() || isRuleLine(trimmed);
}

QString renderTable(const QStringList &lines)
{
    if (lines.isEmpty())
        return {};
    QString html = QStringLiteral("<table>");
    // Rows count as header cells until a separator row switches the tag.
    QLatin1String tag("th");
    for (const QString &line : lines) {
        qsizetype begin = 0;
        qsizetype end = line.size();
        // Outer pipes are cut off first, as split would otherwise give an empty cell at each end:
        // "| a | b |" yields just "a" and "b".
        while (begin < end && line.at(begin) == u'|')
            ++begin;
        while (end > begin && line.at(end - 1) == u'|')
            --end;
        QStringList cells = line.mid(begin, end - begin).split(QLatin1Char('|'));
        bool separator = true;
        for (QString &cell : cells) {
            cell = cell.trimmed();
            // all_of is true for an empty range, so without the first test a row of blank cells
            // would pass for a separator.
            const bool markersOnly = !cell.isEmpty()
                && std::all_of(cell.cbegin(), cell.cend(), [](QChar c) { return c == u':' || c == u'-' || c == u' '; });
            separator = separator && markersOnly;
        }
        // A row such as "|---|:--:|" writes no HTML itself; it only makes the rows after it data
        // cells.
        if (separator) {
            tag = QLatin1String("td");
            continue;
        }
        html += QLatin1String("<tr>");
        for (const QString &cell : std::as_const(cells))
            html += QLatin1Char('<') + tag + QLatin1Char('>') + processInline(cell) + QLatin1String("</") + tag + QLatin1Char('>');
        html += QLatin1String("</tr>");
    }
    return html + QLatin1String("</table>");
}

// The position shared by the emitters. Both lists have the same length and are indexed together:
// trimmed decides what a line is, lines keeps its indentation for code. They are references, so
// the lists must outlive the walk. Every emitter has to advance index by at least one, or the loop
// in convertMarkdown would not end.
struct LineWalk
{
    const QStringList &lines;
    const QStringList &trimmed;
    qsizetype index = 0;
    QString html;
};

void emitCodeBlock(LineWalk &walk)
{
    QString code;
    // Skips the opening fence along with any language name after it.
    ++walk.index;
    while (walk.index < walk.lines.size() && !walk.trimmed.at(walk.index).startsWith(codeFence)) {
        if (!code.isEmpty())
            code += QLatin1Char('\n');
        // Takes the untrimmed line, because indentation matters in code.
        code += walk.lines.at(walk.index);
        ++walk.index;
    }
    // Steps over the closing fence. If the block was never closed, index ends one past the line
    // count, which the "less than" tests of the walk tolerate.
    ++walk.index;
    walk.html += QLatin1String("<pre><code>") + escapeHTML(code) + QLatin1String("</code></pre>");
}

void emitTable(LineWalk &walk)
{
    QStringList rows;
    while (walk.index < walk.trimmed.size() && startsWithByte(walk.trimmed.at(walk.index), u'|'))
        rows << walk.trimmed.at(walk.index++);
    walk.html += renderTable(rows);
}

void emitBlockQuote(LineWalk &walk)
{
    QStringList parts;
    while (walk.index < walk.trimmed.size() && startsWithByte(walk.trimmed.at(walk.index), u'>')) {
        const QString &line = walk.trimmed.at(walk.index++);
        // "> text" loses two characters and ">text" one; a bare ">" leaves an empty line in the
        // quote.
        const qsizetype skip = line.startsWith(QLatin1String("> ")) ? 2 : 1;
        parts << processInline(line.mid(skip));
    }
    walk.html += QLatin1String("<blockquote>") + parts.join(QLatin1String("<br>")) + QLatin1String("</blockquote>");
}

void emitBulletedList(LineWalk &walk)
{
    walk.html += QLatin1String("<ul>");
    // mid(2) drops the marker and its space. The lines are trimmed, so indented items join the
    // same list level.
    while (walk.index < walk.trimmed.size() && isUnorderedListItem(walk.trimmed.at(walk.index)))
        walk.html += QLatin1String("<li>") + processInline(walk.trimmed.at(walk.index++).mid(2)) + QLatin1String("</li>");
    walk.html += QLatin1String("</ul>");
}

void emitNumberedList(LineWalk &walk)
{
    walk.html += QLatin1String("<ol>");
    while (walk.index < walk.trimmed.size()) {
        // Parsing doubles as the test for the end of the list: the first line without a number,
        // dot and space stays for the next emitter.
        const std::optional<QString> content = orderedListContent(walk.trimmed.at(walk.index));
        if (!content)
            break;
        walk.html += QLatin1String("<li>") + processInline(*content) + QLatin1String("</li>");
        ++walk.index;
    }
    walk.html += QLatin1String("</ol>");
}

void emitParagraph(LineWalk &walk)
{
    // The first line is taken without a test, since emitBlock has ruled out every other kind. This
    // also guarantees that the walk moves on.
    QStringList parts{processInline(walk.trimmed.at(walk.index++))};
    while (walk.index < walk.trimmed.size() && !endsParagraph(walk.trimmed.at(walk.index)))
        parts << processInline(walk.trimmed.at(walk.index++));
    walk.html += QLatin1String("<p>") + parts.join(QLatin1String("<br>")) + QLatin1String("</p>");
}

// The order of the tests decides lines that fit two kinds. The paragraph comes last, as it accepts
// anything.
void emitBlock(LineWalk &walk)
{
    const QString &line = walk.trimmed.at(walk.index);
    if (line.startsWith(codeFence))
        return emitCodeBlock(walk);
    if (line.isEmpty()) {
        ++walk.index;
        return;
    }
    if (startsWithByte(line, u'|'))
        return emitTable(walk);
    if (const int level = headingLevel(line)) {
        // Only the tag template goes through arg; the heading text is joined on afterwards, so a
        // "%1" in it stays as typed.
        walk.html += QStringLiteral("<h%1>").arg(level) + processInline(line.mid(level + 1)) + QStringLiteral("</h%1>").arg(level);
        ++walk.index;
        return;
    }
    // Has to come before the list test: "- - -" is a rule, yet it also starts like a list item.
    if (isRuleLine(line)) {
        walk.html += QLatin1String("<hr>");
        ++walk.index;
        return;
    }
    if (startsWithByte(line, u'>'))
        return emitBlockQuote(walk);
    if (isUnorderedListItem(line))
        return emitBulletedList(walk);
    if (orderedListContent(line))
        return emitNumberedList(walk);
    emitParagraph(walk);
}

QString styleRules(bool dark)
{
    const QString text = dark ? QStringLiteral("#e0e0e0") : QStringLiteral("#1d1d1f");
    const QString codeBackground = dark ? QStringLiteral("rgba(255,255,255,0.16)") : QStringLiteral("rgba(0,0,0,0.10)");
    const QString rule = dark ? QStringLiteral("rgba(255,255,255,0.15)") : QStringLiteral("rgba(0,0,0,0.15)");
    const QString evenRow = dark ? QStringLiteral("rgba(255,255,255,0.04)") : QStringLiteral("rgba(0,0,0,0.02)");
    const QString quoteBorder = dark ? QStringLiteral("#555") : QStringLiteral("#ccc");
    const QString quoteText = dark ? QStringLiteral("#aaa") : QStringLiteral("#666");
    const QString link = dark ? QStringLiteral("#6cb6ff") : QStringLiteral("#0366d6");
    // The places %1 to %7 follow the order of the arg list below. The "100%" in the image rule
    // survives because no digit follows its percent sign.
    return QStringLiteral(
               "* { margin: 0; padding: 0; box-sizing: border-box; }\n"
               "html, body { background: transparent; }\n"
               "body { font-family: -apple-system, BlinkMacSystemFont, \"SF Pro Text\", \"Helvetica Neue\", sans-serif; "
               "font-size: 14px; color: %1; line-height: 1.55; -webkit-user-select: text; cursor: text; "
               "word-wrap: break-word; overflow-wrap: break-word; overflow: hidden; }\n"
               "body > :first-child { margin-top: 0 !important; }\n"
               "body > :last-child { margin-bottom: 0 !important; }\n"
               "h1 { font-size: 20px; font-weight: 700; margin: 12px 0 6px; }\n"
               "h2 { font-size: 17px; font-weight: 700; margin: 10px 0 5px; }\n"
               "h3 { font-size: 15px; font-weight: 600; margin: 8px 0 4px; }\n"
               "h4, h5, h6 { font-size: 14px; font-weight: 600; margin: 6px 0 3px; }\n"
               "p { margin: 6px 0; }\n"
               "code { font-family: Menlo, Monaco, monospace; font-size: 13px; background: %2; padding: 1px 4px; border-radius: 3px; }\n"
               "pre { background: %2; padding: 10px; border-radius: 6px; overflow-x: auto; margin: 8px 0; }\n"
               "pre code { background: none; padding: 0; }\n"
               "table { border-collapse: collapse; margin: 8px 0; }\n"
               "th, td { border: 1px solid %3; padding: 5px 10px; text-align: left; font-size: 14px; line-height: 1.55; }\n"
               "th { font-weight: 600; }\n"
               "tr:nth-child(even) { background: %4; }\n"
               "blockquote { border-left: 3px solid %5; margin: 6px 0; padding: 2px 10px; color: %6; }\n"
               "a { color: %7; text-decoration: none; }\n"
               "ul, ol { padding-left: 20px; margin: 4px 0; }\n"
               "li { margin: 2px 0; }\n"
               "hr { border: none; border-top: 1px solid %3; margin: 10px 0; }\n"
               "img { max-width: 100%; }\n"
               ".math-formula { margin: 8px 0; }\n")
        .arg(text, codeBackground, rule, evenRow, quoteBorder, quoteText, link);
}

// Blocks whatever is not listed. Scripts run only with this nonce, inline styles are allowed
// because the page carries its own style block, and pictures may come from https or data
// addresses, in line with isAllowedImageSource.
QString contentSecurityPolicy(const QString &scriptNonce)
{
    return QStringLiteral("default-src 'none'; script-src 'nonce-%1'; style-src 'unsafe-inline'; "
                          "img-src https: data:; font-src %2:")
        .arg(scriptNonce, MarkdownPageScheme::name());
}

} // namespace

// Strips only space, tab, newline and carriage return, so other blanks such as a no-break space
// remain. Text with nothing to strip is returned as it is.
QString fastTrim(const QString &text)
{
    const auto isTrimmed = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

// Takes three or more of one marker with any spaces between: "***" and "- - -" pass, "--" and
// "*-*" do not.
bool isHorizontalRule(const QString &text)
{
    QChar marker;
    int markers = 0;
    for (QChar c : text) {
        if (c == u' ')
            continue;
        if (c != u'*' && c != u'-' && c != u'_')
            return false;
        // A null marker means none has been seen yet; after the first, all others must equal it.
        if (!marker.isNull() && c != marker)
            return false;
        marker = c;
        ++markers;
    }
    return markers >= 3;
}

QString processInline(const QString &text)
{
    // Escaping comes before any tag is added. Done later, it would destroy the tags written by the
    // replacements below.
    QString html = escapeHTML(text);
    static const QString markupCharacters = QStringLiteral("!*[_`~$");
    // Plain text leaves here without running a single pattern. A pattern that starts with a new
    // character needs that character in this list, or it would be skipped.
    if (std::none_of(html.cbegin(), html.cend(), [](QChar c) { return markupCharacters.contains(c); }))
        return html;
    if (html.contains(QLatin1Char('$')))
        html = replaceAll(html, codeOrDollarMathPattern, replaceCodeOrDollarMath);
    // Images go before links, because the link pattern also fits the "[alt](src)" part of an image
    // and would leave its exclamation mark behind.
    html = replaceAll(html, imagePattern, replaceImage);
    html = replaceAll(html, linkPattern, replaceLink);
    html = replaceAll(html, boldAsteriskPattern, [](const QRegularExpressionMatch &m) { return wrapIn(m, QLatin1String("<strong>"), QLatin1String("</strong>")); });
    // Double underscores go before single ones; the other way round, "__a__" would become emphasis
    // around "_a_".
    html = replaceAll(html, boldUnderscorePattern, [](const QRegularExpressionMatch &m) { return wrapIn(m, QLatin1String("<strong>"), QLatin1String("</strong>")); });
    html = replaceAll(html, italicAsteriskPattern, [](const QRegularExpressionMatch &m) { return wrapIn(m, QLatin1String("<em>"), QLatin1String("</em>")); });
    html = replaceAll(html, italicUnderscorePattern, [](const QRegularExpressionMatch &m) { return wrapIn(m, QLatin1String("<em>"), QLatin1String("</em>")); });
    html = replaceAll(html, strikethroughPattern, [](const QRegularExpressionMatch &m) { return wrapIn(m, QLatin1String("<s>"), QLatin1String("</s>")); });
    return replaceAll(html, inlineCodePattern, [](const QRegularExpressionMatch &m) { return wrapIn(m, QLatin1String("<code>"), QLatin1String("</code>")); });
}

QString convertMarkdown(const QString &text)
{
    QString source = text;
    QList<std::pair<QString, QString>> displayMath;
    const QRegularExpression &mathExpression = regex(displayMathPattern);
    // Formulas are taken out before the text is split, since one may span several lines and
    // contain characters that mean Markdown.
    if (mathExpression.isValid() && source.contains(QLatin1String("$$"))) {
        QList<QRegularExpressionMatch> matches;
        for (auto it = mathExpression.globalMatch(source); it.hasNext();)
            matches << it.next();
        for (qsizetype k = 0; k < matches.size(); ++k) {
            // Works from the last match to the first, so that replacing one leaves the offsets of
            // those still to come valid. In "$$x$$ and $$y$$" the second formula gets marker 0 and
            // the first marker 1.
            const QRegularExpressionMatch &match = matches.at(matches.size() - 1 - k);
            // The marker contains no markup character, so processInline leaves it alone. The
            // closing colon keeps marker 1 from matching the beginning of marker 10.
            const QString marker = QStringLiteral(":MATHDISPLAY%1:").arg(k);
            displayMath.append({marker, match.captured(0)});
            source.replace(match.capturedStart(), match.capturedLength(), marker);
        }
    }

    const QStringList lines = source.split(QLatin1Char('\n'));
    QStringList trimmed;
    trimmed.reserve(lines.size());
    for (const QString &line : lines)
        trimmed << fastTrim(line);

    LineWalk walk{lines, trimmed};
    while (walk.index < lines.size())
        emitBlock(walk);

    // Puts each formula back with its dollar signs. It has not passed through processInline, so it
    // is escaped here.
    for (const auto &[marker, math] : std::as_const(displayMath))
        walk.html.replace(marker, escapeHTML(math));
    return walk.html;
}

bool containsMath(const QString &text)
{
    // Single-dollar math counts too: the chat sends such answers here, and they must not show raw.
    return MarkdownSyntax::containsMathSyntax(text);
}

QString buildHTML(const QString &text, bool dark, const QString &scriptNonce)
{
    // Without the doctype the page is in quirks mode, where KaTeX refuses to render.
    const QString head = QLatin1String("<!DOCTYPE html>\n<html><head><meta charset='utf-8'>")
        + QLatin1String("<meta http-equiv=\"Content-Security-Policy\" content=\"") + contentSecurityPolicy(scriptNonce)
        + QLatin1String("\">\n") + MathRenderAssets::styleTag(text) + QLatin1String("\n<style>\n") + styleRules(dark)
        + QLatin1String("</style></head><body>");
    const QString body = convertMarkdown(text);
    // Must get the same nonce as the policy in the head, or the page would refuse to run the
    // scripts.
    const QString scripts = MathRenderAssets::scriptTag(text, scriptNonce);
    const QLatin1String end("</body></html>");
    QString page;
    page.reserve(head.size() + body.size() + scripts.size() + end.size());
    // The scripts stand after the body, so the elements above them are already parsed when they
    // run.
    return page.append(head).append(body).append(scripts).append(end);
}

} // namespace MarkdownHTML
