/*
 * Splits a skill document into front matter values and body text by plain line handling, without a
 * YAML parser. The body helpers build on stripFrontmatter, while parseFrontmatter scans the lines
 * itself and is more lenient about the fences: it trims each line before comparing and accepts a
 * block that is never closed.
 */
#include "Features/Skills/Services/SkillDocument.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString frontmatterFence = QStringLiteral("---");

QStringList documentLines(const QString &text)
{
    // CR LF comes first in the pattern so that it counts as one break; otherwise each such line
    // end would add an empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(lineBreak);
}

// Strips every leading and trailing quote of either kind, matched or not.
QString withoutQuotes(QString value)
{
    const auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && isQuote(value.at(start)))
        ++start;
    while (end > start && isQuote(value.at(end - 1)))
        --end;
    return value.mid(start, end - start);
}

} // namespace

namespace SkillDocument {

QHash<QString, QString> parseFrontmatter(const QString &text)
{
    const QStringList lines = documentLines(text);
    if (lines.isEmpty() || lines.first().trimmed() != frontmatterFence)
        return {};
    QHash<QString, QString> values;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QString line = lines.at(index).trimmed();
        if (line == frontmatterFence)
            break;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        values.insert(line.left(colon).trimmed(), withoutQuotes(line.mid(colon + 1).trimmed()));
    }
    return values;
}

QString stripFrontmatter(const QString &text)
{
    const QString normalized = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QString opening = frontmatterFence + QLatin1Char('\n');
    if (!normalized.startsWith(opening))
        return text;
    const QString closing = QLatin1Char('\n') + frontmatterFence;
    const qsizetype found = normalized.indexOf(closing, opening.size());
    if (found < 0)
        return text;
    // The line break after the closing fence stays: "---\nname: a\n---\nBody" yields "\nBody".
    // Callers here trim it or skip the empty line.
    return normalized.mid(found + closing.size());
}

QString firstParagraph(const QString &text)
{
    for (const QString &rawLine : documentLines(stripFrontmatter(text))) {
        const QString line = rawLine.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')) && !line.startsWith(QLatin1String("```")))
            return line;
    }
    return {};
}

QString markdownBody(const QString &text, const QString &fallback)
{
    const QString body = stripFrontmatter(text).trimmed();
    return body.isEmpty() ? fallback : body;
}

} // namespace SkillDocument
