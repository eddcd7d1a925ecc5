/*
 * Builds the markdown of three persona texts from one catalogue entry, each from the entry's
 * display texts for the given locale. The identity text is a fixed template, while the other two
 * share the entry's content, which splitContent divides by its second-level headings. The
 * functions keep no state and return strings, so they can be called in any order.
 */
#include "Features/Agents/Marketplace/MarketplaceContentConverter.h"

#include <QStringList>

namespace MarketplaceContentConverter {

namespace {
// Matches by substring in any letter case, so "## Your Communication Style" counts. The words are
// English, so a heading without any of them goes to the agents half.
bool isSoulHeading(const QString &line)
{
    static const QStringList words = {QStringLiteral("identity"), QStringLiteral("communication"),
                                      QStringLiteral("style"), QStringLiteral("critical rule"),
                                      QStringLiteral("rules you must follow")};
    const QString lower = line.toLower();
    return std::any_of(words.begin(), words.end(), [&](const QString &word) { return lower.contains(word); });
}

bool isPresent(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}
}

QString identityMarkdown(const MarketplaceAgent &agent, const QString &localeId)
{
    const MarketplaceAgentDisplay shown = agent.display(localeId);
    QString text = QStringLiteral("# IDENTITY.md - Who Am I?\n\n- **Name:** ") + shown.name
        + QStringLiteral("\n- **Creature:** ") + shown.division + QStringLiteral(" Specialist\n- **Vibe:** ")
        + shown.vibe + QStringLiteral("\n- **Division:** ") + shown.division + QStringLiteral("\n\n---\n\n");
    if (isPresent(shown.specialty))
        text += QStringLiteral("**Specialty:** ") + *shown.specialty + QStringLiteral("\n\n");
    return text + shown.description;
}

QString soulMarkdown(const MarketplaceAgent &agent, const QString &localeId)
{
    const QString content = agent.display(localeId).content;
    const QString soul = splitContent(content).soul;
    // Content without a soul heading is used whole, so this text is empty only when the content
    // is. The same sections then appear in agentsMarkdown too.
    return soul.isEmpty() ? content : soul;
}

QString agentsMarkdown(const MarketplaceAgent &agent, const QString &localeId)
{
    const MarketplaceAgentDisplay shown = agent.display(localeId);
    QStringList parts;
    // Empty parts are left out before the join, otherwise the text would begin with stray blank
    // lines.
    if (const QString agentsHalf = splitContent(shown.content).agents; !agentsHalf.isEmpty())
        parts.append(agentsHalf);
    if (isPresent(shown.whenToUse))
        parts.append(QStringLiteral("## When to Use\n\n") + *shown.whenToUse);
    if (isPresent(shown.specialty))
        parts.append(QStringLiteral("## Specialty\n\n") + *shown.specialty);
    return parts.join(QStringLiteral("\n\n"));
}

SplitContent splitContent(const QString &content)
{
    QStringList soul;
    QStringList agents;
    QStringList section;
    bool targetIsSoul = false;
    // Files the collected section under the current target. Skipping an empty section matters when
    // the content opens with a heading, as nothing has been collected by then.
    const auto flush = [&] {
        if (!section.isEmpty())
            (targetIsSoul ? soul : agents).append(section.join(QLatin1Char('\n')));
        section.clear();
    };
    for (const QString &line : content.split(QLatin1Char('\n'))) {
        // "### " and "# " lines fail this test and stay inside the section they stand in.
        if (line.startsWith(QLatin1String("## "))) {
            // The finished section must be flushed before the target changes, or it would be filed
            // by the next section's heading.
            flush();
            targetIsSoul = isSoulHeading(line);
        }
        section.append(line);
    }
    // No heading follows the last section, so it is flushed here.
    flush();
    return {soul.join(QStringLiteral("\n\n")), agents.join(QStringLiteral("\n\n"))};
}

} // namespace MarketplaceContentConverter
