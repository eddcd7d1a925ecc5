/*
 * Writes the agent list for a commander prompt, one line per agent. Installed ids are collected in
 * a first pass; the second pass turns each catalogue id into a slug and drops the agent when that
 * slug is already installed.
 */
#include "Features/Collab/Services/AgentCatalogue.h"

#include <QSet>
#include <QStringList>

namespace AgentCatalogue {

QString slug(const QString &id)
{
    const QString dashed = id.toLower().replace(u' ', u'-');
    QString result;
    for (const QChar c : dashed) {
        // "Code Reviewer (v2)" becomes "code-reviewer-v2": spaces are already dashes here, and the
        // brackets are dropped.
        if (c.isLetterOrNumber() || c == u'-')
            result.append(c);
    }
    return result;
}

QString describe(const QList<AgentOption> &installed, const QList<MarketplaceAgent> &catalogue)
{
    QStringList installedLines;
    QSet<QString> installedIds;
    for (const AgentOption &agent : installed) {
        // Recorded before the commander is skipped, so with a commander installed, a catalogue
        // agent whose slug is "commander" is left out as well.
        installedIds.insert(agent.id);
        if (agent.id == QLatin1String("commander"))
            continue;
        QString line = QStringLiteral("- ") + agent.id + QStringLiteral(": ") + agent.name;
        if (!agent.description.isEmpty())
            line += QStringLiteral(" \u2014 ") + agent.description;
        installedLines.append(line);
    }
    QStringList marketplaceLines;
    for (const MarketplaceAgent &agent : catalogue) {
        const QString id = slug(agent.id);
        if (installedIds.contains(id))
            continue;
        QString line = QStringLiteral("- ") + id + QStringLiteral(": ") + agent.name;
        if (agent.specialty && !agent.specialty->isEmpty())
            line += QStringLiteral(" | ") + *agent.specialty;
        if (agent.whenToUse && !agent.whenToUse->isEmpty())
            line += QStringLiteral(" | ") + *agent.whenToUse;
        marketplaceLines.append(line);
    }
    QString text = QStringLiteral("[Available Agents]\n") + installedLines.join(u'\n');
    // The marketplace heading appears only with entries below it; the first heading is written
    // even for an empty list.
    if (!marketplaceLines.isEmpty())
        text += QStringLiteral("\n\n[Marketplace Agents (\u9700\u62db\u52df)]\n") + marketplaceLines.join(u'\n');
    return text;
}

} // namespace AgentCatalogue
