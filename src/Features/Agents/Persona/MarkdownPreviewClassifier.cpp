/*
 * Turns Markdown text into a flat list of preview blocks in line order. parseLines tracks code
 * fences and hands each line outside them, trimmed, to classify, which picks the kind from the
 * line's start and sends the remaining text through renderInline. There a StyledLine holds the
 * text as styled runs; the inline passes take turns replacing a marked span with its inner text,
 * and html escapes and tags the runs at the end. Fenced text bypasses the inline step and stays
 * raw.
 */
#include "MarkdownPreviewClassifier.h"

#include <QRegularExpression>

#include <array>
#include <vector>

namespace {

using Kind = MarkdownPreviewBlock::Kind;

enum class InlineStyle { Plain, Bold, Italic, Code };

struct Run
{
    QString text;
    InlineStyle style;
};

struct InlinePass
{
    QRegularExpression pattern;
    InlineStyle style;
};

// Bold comes before italic so that doubled markers are consumed first; the lookarounds in the
// italic patterns also refuse a marker that touches another of its kind. The lazy group ends a
// span at the nearest closing marker: "**a** b **c**" gives two spans, not one.
const std::array<InlinePass, 5> &inlinePasses()
{
    static const std::array<InlinePass, 5> passes{{
        {QRegularExpression(QStringLiteral(R"(\*\*(.+?)\*\*)")), InlineStyle::Bold},
        {QRegularExpression(QStringLiteral(R"(__(.+?)__)")), InlineStyle::Bold},
        {QRegularExpression(QStringLiteral(R"((?<!\*)\*(?!\*)(.+?)(?<!\*)\*(?!\*))")), InlineStyle::Italic},
        {QRegularExpression(QStringLiteral(R"((?<!_)_(?!_)(.+?)(?<!_)_(?!_))")), InlineStyle::Italic},
        {QRegularExpression(QStringLiteral(R"(`(.+?)`)")), InlineStyle::Code},
    }};
    return passes;
}

const QRegularExpression &numberedItemPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\d+\.\s+)"));
    return pattern;
}

// Styled text as runs; a replacement spanning several runs cuts them apart.
class StyledLine
{
public:
    explicit StyledLine(const QString &text) { m_runs.push_back({text, InlineStyle::Plain}); }

    QString plain() const
    {
        QString text;
        for (const Run &run : m_runs)
            text += run.text;
        return text;
    }

    // Rebuilds the run list in one walk: text before start and text from start + length on keep
    // their styles, and the new text goes in once as a single run. For "a **b** c", replacing 5
    // characters at 2 with bold "b" leaves "a ", bold "b" and " c". Being one run, the new text
    // drops any styles the span had inside.
    void replace(qsizetype start, qsizetype length, const QString &text, InlineStyle style)
    {
        std::vector<Run> runs;
        qsizetype offset = 0;
        bool inserted = false;
        for (const Run &run : m_runs) {
            const qsizetype runEnd = offset + run.text.size();
            if (offset < start)
                runs.push_back({run.text.left(std::min(run.text.size(), start - offset)), run.style});
            // A run that ends exactly at start already triggers the insertion, so the new text
            // lands ahead of whatever the next run contributes.
            if (!inserted && runEnd >= start) {
                runs.push_back({text, style});
                inserted = true;
            }
            // A run that encloses the span gives both a left and a right piece. For a run wholly
            // past the span, max yields 0 and the run is copied whole.
            if (runEnd > start + length) {
                const qsizetype from = std::max<qsizetype>(0, start + length - offset);
                runs.push_back({run.text.mid(from), run.style});
            }
            offset = runEnd;
        }
        if (!inserted)
            runs.push_back({text, style});
        std::erase_if(runs, [](const Run &run) { return run.text.isEmpty(); });
        m_runs = std::move(runs);
    }

    QString html(const QString &codeBackground) const
    {
        QString html;
        for (const Run &run : m_runs) {
            // Escaping happens per run, before the tags are added; escaping the joined string
            // would turn the tags themselves into visible text.
            const QString escaped = run.text.toHtmlEscaped();
            switch (run.style) {
            case InlineStyle::Plain:
                html += escaped;
                break;
            case InlineStyle::Bold:
                html += QStringLiteral("<b>") + escaped + QStringLiteral("</b>");
                break;
            case InlineStyle::Italic:
                html += QStringLiteral("<i>") + escaped + QStringLiteral("</i>");
                break;
            case InlineStyle::Code:
                html += QStringLiteral("<span style=\"font-family:monospace;") + codeBackgroundStyle(codeBackground)
                    + QStringLiteral("\">") + escaped + QStringLiteral("</span>");
                break;
            }
        }
        return html;
    }

private:
    static QString codeBackgroundStyle(const QString &colour)
    {
        // The colour goes into a style attribute unescaped, so it has to look like "#" and hex
        // digits; otherwise the span gets no background at all and keeps only its font.
        static const QRegularExpression colourName(QStringLiteral("^#[0-9a-fA-F]{6,8}$"));
        return colourName.match(colour).hasMatch() ? QStringLiteral("background-color:") + colour + QLatin1Char(';')
                                                   : QString();
    }

    std::vector<Run> m_runs;
};

// Walks the matches from the last to the first; each replaces the first
// literal occurrence of its whole text, so two identical spans both get styled.
void applyInlinePattern(StyledLine &line, const InlinePass &pass)
{
    const QString plain = line.plain();
    // Matches are collected before the first replacement, because each replacement shortens the
    // line and makes the offsets of this scan stale. That is also why the loop below searches the
    // current text again for each span.
    std::vector<std::pair<QString, QString>> matches;
    for (auto it = pass.pattern.globalMatch(plain); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart(0) < 0 || match.capturedStart(1) < 0)
            continue;
        matches.emplace_back(match.captured(0), match.captured(1));
    }
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const qsizetype found = line.plain().indexOf(it->first);
        if (found >= 0)
            line.replace(found, it->first.size(), it->second, pass.style);
    }
}

bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(const QString &line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isHorizontalSpace(line.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(line.at(end - 1)))
        --end;
    return line.sliced(start, end - start);
}

struct PrefixRule
{
    QLatin1StringView prefix;
    Kind kind;
};

// Each prefix includes its space, so "## x" does not match "# " and the order of the entries does
// not matter. Lines arrive trimmed, so a lone "-" has no space left and becomes a paragraph.
constexpr std::array<PrefixRule, 6> prefixRules{{
    {QLatin1StringView("# "), Kind::Heading1},
    {QLatin1StringView("## "), Kind::Heading2},
    {QLatin1StringView("### "), Kind::Heading3},
    {QLatin1StringView("- "), Kind::Bullet},
    {QLatin1StringView("* "), Kind::Bullet},
    {QLatin1StringView("> "), Kind::Quote},
}};

bool isRule(const QString &trimmed)
{
    return trimmed == QLatin1StringView("---") || trimmed == QLatin1StringView("***") || trimmed == QLatin1StringView("___");
}

MarkdownPreviewBlock classify(const QString &trimmed, const QString &codeBackground)
{
    if (trimmed.isEmpty())
        return {Kind::Spacer, {}, {}};
    // No rule line starts with a block prefix, so testing it first keeps the order of the rules.
    if (isRule(trimmed))
        return {Kind::Rule, {}, {}};
    for (const PrefixRule &rule : prefixRules) {
        if (trimmed.startsWith(rule.prefix))
            return {rule.kind, MarkdownPreviewClassifier::renderInline(trimmed.mid(rule.prefix.size()), codeBackground), {}};
    }
    if (const QRegularExpressionMatch number = numberedItemPattern().match(trimmed); number.hasMatch()) {
        // The marker includes the blanks after the dot, so its length is where the item's text
        // begins: "12. Buy milk" splits into "12. " and "Buy milk".
        const QString marker = number.captured(0);
        return {Kind::Numbered, MarkdownPreviewClassifier::renderInline(trimmed.mid(marker.size()), codeBackground), marker};
    }
    return {Kind::Paragraph, MarkdownPreviewClassifier::renderInline(trimmed, codeBackground), {}};
}

} // namespace

QString MarkdownPreviewClassifier::renderInline(const QString &line, const QString &codeBackground)
{
    StyledLine styled(line);
    for (const InlinePass &pass : inlinePasses())
        applyInlinePattern(styled, pass);
    return styled.html(codeBackground);
}

QList<MarkdownPreviewBlock> MarkdownPreviewClassifier::parseLines(const QString &markdown, const QString &codeBackground)
{
    // Only a text without a single character counts as empty; "\n" splits into two empty lines and
    // gives two spacers.
    if (markdown.isEmpty())
        return {{Kind::EmptyText, {}, {}}};
    QList<MarkdownPreviewBlock> blocks;
    bool inCode = false;
    QStringList codeLines;
    for (const QString &line : markdown.split(QLatin1Char('\n'))) {
        // The test uses the untrimmed line, so an indented fence is read as ordinary text.
        // Anything after the backticks, such as a language name, is dropped.
        if (line.startsWith(QLatin1StringView("```"))) {
            if (inCode) {
                // A closed fence yields a block even with no lines in it, whereas an unclosed one
                // without lines yields none.
                blocks.append({Kind::Code, codeLines.join(QLatin1Char('\n')), {}});
                codeLines.clear();
            }
            inCode = !inCode;
            continue;
        }
        if (inCode) {
            codeLines.append(line);
            continue;
        }
        blocks.append(classify(trimmedHorizontally(line), codeBackground));
    }
    // An unclosed fence runs to the end of the text.
    if (inCode && !codeLines.isEmpty())
        blocks.append({Kind::Code, codeLines.join(QLatin1Char('\n')), {}});
    return blocks;
}
