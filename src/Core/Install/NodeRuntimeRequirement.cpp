/*
 * Turns a version-range expression into a list of alternatives and tests Node.js versions against
 * it. fromExpression splits the text at "||" and parses each piece on its own; isSatisfied then
 * accepts a version that lies within at least one of the resulting ranges.
 */
#include "NodeRuntimeRequirement.h"

#include "OrvaneVersionComparator.h"

#include <QRegularExpression>

namespace {
bool startsWithNumberAfterV(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && (text.at(start) == QLatin1Char('v') || text.at(start) == QLatin1Char('V')))
        ++start;
    return start < text.size() && text.at(start).isNumber();
}

// A lower bound is required and an upper one is optional: ">=22.12.0 <23" gives "22.12.0" and
// "23", while "<23" alone gives none.
std::optional<NodeRuntimeRequirement::Range> parseAlternative(const QString &alternative)
{
    static const QRegularExpression separators(QStringLiteral("[ ,]"));
    std::optional<QString> lower;
    std::optional<QString> upper;
    for (const QString &token : alternative.split(separators, Qt::SkipEmptyParts)) {
        if (token.startsWith(QLatin1String(">=")))
            lower = token.mid(2);
        else if (token.startsWith(QLatin1Char('<')) && !token.startsWith(QLatin1String("<=")))
            upper = token.mid(1);
    }
    if (!lower || !startsWithNumberAfterV(*lower))
        return std::nullopt;
    if (upper && !startsWithNumberAfterV(*upper))
        return std::nullopt;
    return NodeRuntimeRequirement::Range{*lower, upper};
}
}

std::optional<NodeRuntimeRequirement> NodeRuntimeRequirement::fromExpression(const std::optional<QString> &rangeExpression)
{
    if (!rangeExpression)
        return std::nullopt;
    const QString trimmed = rangeExpression->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    NodeRuntimeRequirement requirement;
    requirement.displayText = trimmed;
    // An alternative that does not parse is dropped, and the others still count.
    for (const QString &alternative : trimmed.split(QStringLiteral("||"))) {
        if (auto range = parseAlternative(alternative))
            requirement.ranges.append(*range);
    }
    // Keeps ranges from ever being empty; isSatisfied would reject every version against an empty
    // list.
    if (requirement.ranges.isEmpty())
        return std::nullopt;
    return requirement;
}

bool NodeRuntimeRequirement::isSatisfied(const std::optional<QString> &version) const
{
    if (!version)
        return false;
    const QString trimmed = version->trimmed();
    // Text without a leading number, such as "unknown", is rejected here and never reaches the
    // comparator.
    if (!startsWithNumberAfterV(trimmed))
        return false;
    for (const Range &range : ranges) {
        const bool aboveLower = OrvaneVersionComparator::compare(trimmed, range.lowerBound) >= 0;
        const bool belowUpper = !range.upperBound || OrvaneVersionComparator::compare(trimmed, *range.upperBound) < 0;
        if (aboveLower && belowUpper)
            return true;
    }
    return false;
}
