/*
 * Builds the list of agents from the configuration file and from the Markdown files in each
 * agent's workspace. Loading first lets AgentConfigUpkeep repair the configuration, then reads it
 * once and turns each usable entry into an option, whose description is pieced together from
 * IDENTITY.md, SOUL.md and AGENTS.md. Missing files and wrongly typed values fall back to empty or
 * default ones instead of stopping the listing, and a main agent is added when the entries yield
 * none.
 */
#include "Features/Agents/Core/AgentDirectory.h"

#include "Features/Agents/Core/AgentConfigFile.h"
#include "Features/Agents/Core/AgentConfigUpkeep.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Agents/Persona/PersonaViewModel.h"
#include "Platform/HomeDirectory.h"
#include "Platform/TextBoundaries.h"
#include "Platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTextBoundaryFinder>

namespace {

constexpr int maxDescriptionCharacters = 300;

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The text after `from` up to the next line break followed by "## ", or to the end.
QString sectionAfter(const QString &text, qsizetype from)
{
    const qsizetype end = text.indexOf(QLatin1String("\n## "), from);
    // A length of -1 makes mid() take the rest of the text. Deeper headings such as "### " don't
    // match the marker and stay inside the section.
    return text.mid(from, end < 0 ? -1 : end - from);
}

// Counts graphemes rather than UTF-16 units, so an emoji or a combined accent is never split. The
// dots come on top of the limit: with a limit of 300, a text of 301 characters becomes 300 plus
// "...", while one of exactly 300 is returned whole because the boundary is also its end.
QString cutToCharacters(const QString &text, int maxCharacters)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++count == maxCharacters) {
            const qsizetype position = finder.position();
            return position < text.size() ? text.left(position) + QStringLiteral("...") : text;
        }
    }
    return text;
}

// Takes what follows the first line that starts with "---": "Name\n---\nPlans work" gives "Plans
// work". The rule needs a line break before it, so one at the very start of the text is not found.
std::optional<QString> identityPart(const QString &identity)
{
    const qsizetype rule = identity.indexOf(QLatin1String("\n---"));
    if (rule < 0)
        return std::nullopt;
    const QString rest = identity.mid(rule + 4).trimmed();
    // The placeholders of the templates (the core's and the one a new agent
    // gets) are no description.
    if (rest.isEmpty() || rest.startsWith(QLatin1String("This isn't just metadata")) || rest.startsWith(QLatin1String("_Fill"))
        || rest.startsWith(QLatin1String("_Describe this agent")))
        return std::nullopt;
    return rest;
}

// Searches from the first "Identity", in any letter case, to the next "## " heading. A line "-
// **Role**: Planner" there gives "Planner".
std::optional<QString> roleLine(const QString &soul)
{
    const qsizetype identity = soul.indexOf(QLatin1String("Identity"), 0, Qt::CaseInsensitive);
    if (identity < 0)
        return std::nullopt;
    // The 8 is the length of "Identity", so the search starts right behind the word.
    for (const QString &line : sectionAfter(soul, identity + 8).split(u'\n')) {
        if (!trimmedOfSpacesAndTabs(line).toLower().contains(QLatin1String("**role**")))
            continue;
        const QString role = trimmedOfSpacesAndTabs(
            QString(line).remove(QLatin1String("- **Role:**")).remove(QLatin1String("- **Role**:")));
        // The first role line decides: when nothing is left of it, later lines are not tried.
        return role.isEmpty() ? std::nullopt : std::optional(role);
    }
    return std::nullopt;
}

} // namespace

// Collects up to three parts in a fixed order: the identity text, the "You Are" section or the
// role line, and the usage section. An identity of "Plans work" and a usage section of "Before
// releases" give "Plans work | When: Before releases". Parts that are missing or blank leave no
// separator behind.
QString AgentDirectory::extractAgentDescription(const QString &workspace, const QString &identityContent)
{
    QStringList parts;
    const auto identity = identityPart(identityContent);
    if (identity)
        parts.append(*identity);

    if (const auto soul = TextFile::read(QDir(workspace).filePath(QStringLiteral("SOUL.md")))) {
        const QLatin1String youAre("## You Are");
        // The heading's mere presence rules out the role line, even when its section is blank. The
        // role line stands in only when there is neither this heading nor an identity text.
        if (const qsizetype at = soul->indexOf(youAre); at >= 0) {
            const QString section = sectionAfter(*soul, at + youAre.size()).trimmed();
            if (!section.isEmpty())
                parts.append(section);
        } else if (!identity) {
            if (const auto role = roleLine(*soul))
                parts.append(*role);
        }
    }

    if (const auto usage = TextFile::read(QDir(workspace).filePath(QStringLiteral("AGENTS.md")))) {
        const QLatin1String whenToUse("## When to Use");
        if (const qsizetype at = usage->indexOf(whenToUse); at >= 0) {
            const QString section = sectionAfter(*usage, at + whenToUse.size()).trimmed();
            if (!section.isEmpty())
                parts.append(QStringLiteral("When: ") + section);
        }
    }
    // The limit covers the joined text, so a long first part can push the later ones out.
    return cutToCharacters(parts.join(QLatin1String(" | ")), maxDescriptionCharacters);
}

// Combines the workspace's IDENTITY.md with the configuration entry, the file taking precedence
// for name and division. The same identity text is then passed on for the description, which saves
// reading the file again.
AgentOption AgentDirectory::agentOption(const QString &agentId, const QJsonObject &entry, const QJsonObject &config)
{
    const QString workspace = AgentWorkspaceLocator::resolve(agentId, config);
    const QString identityText = readText(QDir(workspace).filePath(QStringLiteral("IDENTITY.md")));
    const ParsedIdentity identity = PersonaViewModel::parseIdentity(identityText);

    QString name = identity.name;
    const QJsonValue identityName = entry.value(QLatin1String("identity")).toObject().value(QLatin1String("name"));
    // An empty identity name is skipped here, but the entry's own name is taken even when empty;
    // the id serves only when that name is missing or not text.
    if (name.isEmpty() && identityName.isString() && !identityName.toString().isEmpty())
        name = identityName.toString();
    else if (name.isEmpty())
        name = entry.value(QLatin1String("name")).isString() ? entry.value(QLatin1String("name")).toString() : agentId;

    // The built-in agents are in no catalogue: they need not read it.
    QString division = identity.division;
    const bool builtIn = agentId == QLatin1String("main") || agentId == QLatin1String("commander");
    // A division from IDENTITY.md makes the catalogue lookup unnecessary. An agent found in
    // neither place is "Custom", while a built-in one keeps an empty division.
    if (division.isEmpty() && !builtIn) {
        const auto catalogued = MarketplaceCatalog::shared().agent(agentId);
        division = catalogued ? catalogued->division : QStringLiteral("Custom");
    }

    const QJsonValue model = entry.value(QLatin1String("model"));
    return {agentId, name, QString(), extractAgentDescription(workspace, identityText),
            model.isString() ? model.toString() : QString(), division};
}

AgentDirectory::Listing AgentDirectory::load(const QSet<QString> &hiddenIds)
{
    const QString configPath = HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json"));
    const QString baseDir = HomeDirectory::orvaneDirectory();
    // Both repairs have to come before the read below, or the listing would miss what they write.
    AgentConfigUpkeep::ensureMainAgentContinuity(configPath, baseDir);
    AgentConfigUpkeep::ensureAgentDefaultsTimeout(configPath);

    Listing listing;
    // An unreadable file counts as an empty configuration, so the listing still gets its main
    // agent, with no limit and no agents section.
    const QJsonObject config = AgentConfigFile::read(configPath).value_or(QJsonObject());
    if (config.value(QLatin1String("agents")).isObject()) {
        listing.hasAgentsSection = true;
        const QJsonValue maxConcurrent =
            config.value(QLatin1String("agents")).toObject().value(QLatin1String("defaults")).toObject().value(
                QLatin1String("maxConcurrent"));
        // A fraction such as 2.5 fails this comparison, 0 passes it but fails the lower bound
        // below, and 4 is kept.
        const bool whole = maxConcurrent.isDouble() && maxConcurrent.toDouble() == double(maxConcurrent.toInteger());
        if (whole && maxConcurrent.toInteger() >= 1)
            listing.maxConcurrentTasks = int(maxConcurrent.toInteger());
    }

    QJsonArray list;
    const QJsonValue listValue = config.value(QLatin1String("agents")).toObject().value(QLatin1String("list"));
    if (listValue.isArray() && std::all_of(listValue.toArray().begin(), listValue.toArray().end(),
                                           [](const QJsonValue &entry) { return entry.isObject(); }))
        list = listValue.toArray();

    QList<AgentOption> &agents = listing.agents;
    for (const QJsonValue &value : std::as_const(list)) {
        const QJsonObject entry = value.toObject();
        const QJsonValue id = entry.value(QLatin1String("id"));
        // An entry without a text id can't be addressed and is dropped on its own; the others are
        // still listed.
        if (!id.isString() || hiddenIds.contains(id.toString()))
            continue;
        agents.append(agentOption(id.toString(), entry, config));
    }

    const bool hasMain = std::any_of(agents.cbegin(), agents.cend(),
                                     [](const AgentOption &agent) { return agent.id == QLatin1String("main"); });
    // Without an entry there is no model to show, so the added agent's name and description come
    // from its workspace files alone, with the id as the name of last resort.
    if (!hasMain) {
        const QString workspace = AgentWorkspaceLocator::resolve(QStringLiteral("main"));
        const QString identityText = readText(QDir(workspace).filePath(QStringLiteral("IDENTITY.md")));
        const QString name = PersonaViewModel::parseIdentity(identityText).name;
        agents.prepend({QStringLiteral("main"), name.isEmpty() ? QStringLiteral("main") : name, QString(),
                        extractAgentDescription(workspace, identityText), QString(), QString()});
    }
    return listing;
}
