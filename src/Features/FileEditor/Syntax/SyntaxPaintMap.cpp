/*
 * Keeps one role per UTF-16 unit, so map positions are QString and QTextDocument positions. build
 * paints a fresh map from a language's rules, splice shifts an old one after an edit, and
 * differingRange tells which part needs repainting when one map replaces another.
 */
#include "Features/FileEditor/Syntax/SyntaxPaintMap.h"

#include "Features/FileEditor/Syntax/SyntaxRules.h"

#include <QRegularExpressionMatchIterator>

#include <algorithm>

SyntaxPaintMap SyntaxPaintMap::build(const QString &text, const QList<SyntaxRule> &rules)
{
    SyntaxPaintMap map;
    map.m_roles.fill(SyntaxRole::None, text.size());
    if (text.isEmpty())
        return map;
    // The pointer stays valid because the list is not resized while the rules paint.
    SyntaxRole *roles = map.m_roles.data();
    for (const SyntaxRule &rule : rules) {
        // A pattern that does not compile is skipped, and the other rules still paint.
        if (!rule.expression.isValid())
            continue;
        QRegularExpressionMatchIterator matches = rule.expression.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const qsizetype start = match.capturedStart();
            if (start < 0)
                continue;
            // In x = "if", a keyword rule paints units 5 and 6; a later string rule paints 4 to 7
            // and covers them. An empty match paints nothing.
            std::fill(roles + start, roles + match.capturedEnd(), rule.role);
        }
    }
    return map;
}

SyntaxPaintMap SyntaxPaintMap::build(const QString &text, const QString &fileExtension)
{
    return build(text, SyntaxRules::rules(fileExtension));
}

SyntaxRole SyntaxPaintMap::roleAt(qsizetype position) const
{
    return position >= 0 && position < m_roles.size() ? m_roles.at(position) : SyntaxRole::None;
}

void SyntaxPaintMap::splice(qsizetype position, qsizetype removed, qsizetype added)
{
    const qsizetype at = std::clamp<qsizetype>(position, 0, m_roles.size());
    // The count is cut to what the map holds: removing 5 at position 8 of a 10-unit map takes 2.
    m_roles.remove(at, std::min(removed, m_roles.size() - at));
    m_roles.insert(at, added, SyntaxRole::None);
}

std::pair<qsizetype, qsizetype> SyntaxPaintMap::differingRange(const SyntaxPaintMap &a, const SyntaxPaintMap &b)
{
    // Both maps are in the same document's positions; a missing unit is uncoloured.
    const qsizetype length = std::max(a.size(), b.size());
    qsizetype first = 0;
    while (first < length && a.roleAt(first) == b.roleAt(first))
        ++first;
    qsizetype last = length;
    // Stopping at first makes the range of two equal maps empty. If only unit 1 of 4 differs, the
    // result is {1, 2}.
    while (last > first && a.roleAt(last - 1) == b.roleAt(last - 1))
        --last;
    return {first, last};
}
