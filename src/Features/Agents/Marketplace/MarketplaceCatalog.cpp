/*
 * Loads the agent catalogue from a JSON file and answers lookups and searches over it. Both
 * constructors pass their entries through setAgents, which also derives the sorted list of
 * divisions. Searching compares folded texts, so case and accents make no difference, and the
 * proxy model uses the same folding and matching for its rows.
 */
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"

#include "Platform/JsonFieldReaders.h"
#include "Platform/ConsoleLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {
const ConsoleLog &catalogConsole()
{
    static const ConsoleLog log("MarketplaceCatalog");
    return log;
}

// All or nothing: one entry that cannot be read refuses the whole file.
std::optional<QList<MarketplaceAgent>> decodeCatalog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const auto entries = JsonFieldReaders::objectList(document.array());
    // array() gives an empty array for a document that is not one, so without isArray() a broken
    // file would pass for an empty catalogue.
    if (!document.isArray() || !entries)
        return std::nullopt;
    QList<MarketplaceAgent> agents;
    for (const QJsonObject &entry : *entries) {
        auto agent = MarketplaceAgent::fromJson(entry);
        if (!agent)
            return std::nullopt;
        agents.append(std::move(*agent));
    }
    return agents;
}
}

// Built at the first call and kept; later calls do not read the file again.
const MarketplaceCatalog &MarketplaceCatalog::shared()
{
    static const MarketplaceCatalog catalog;
    return catalog;
}

// When loading fails the catalogue stays usable but empty, with no agents and no divisions.
MarketplaceCatalog::MarketplaceCatalog(const QString &path)
{
    std::optional<QList<MarketplaceAgent>> decoded = decodeCatalog(path);
    if (!decoded) {
        catalogConsole().warning(QStringLiteral("Failed to load marketplace_agents.json"));
        return;
    }
    setAgents(std::move(*decoded));
    catalogConsole().info(QStringLiteral("Loaded %1 agents in %2 divisions").arg(m_agents.size()).arg(m_divisions.size()));
}

MarketplaceCatalog::MarketplaceCatalog(QList<MarketplaceAgent> agents)
{
    setAgents(std::move(agents));
}

// Expects m_divisions to be empty, since it adds to the list without clearing it.
void MarketplaceCatalog::setAgents(QList<MarketplaceAgent> agents)
{
    m_agents = std::move(agents);
    for (const MarketplaceAgent &agent : std::as_const(m_agents)) {
        if (!m_divisions.contains(agent.division))
            m_divisions.append(agent.division);
    }
    // QString's operator< compares UTF-16 code units, without a locale.
    std::sort(m_divisions.begin(), m_divisions.end());
}

std::optional<MarketplaceAgent> MarketplaceCatalog::agent(const QString &id) const
{
    const auto found = std::find_if(m_agents.begin(), m_agents.end(), [&](const MarketplaceAgent &a) { return a.id == id; });
    return found == m_agents.end() ? std::nullopt : std::optional(*found);
}

// The translation is taken from the first entry of the division; a division without entries comes
// back as given.
QString MarketplaceCatalog::localizedDivisionName(const QString &division, const QString &localeId) const
{
    for (const MarketplaceAgent &agent : m_agents) {
        if (agent.division == division)
            return agent.display(localeId).division;
    }
    return division;
}

// Results keep catalogue order. An empty division or an empty query sets no limit.
QList<MarketplaceAgent> MarketplaceCatalog::search(const QString &query, const QString &division,
                                                   const QString &localeId) const
{
    const QString foldedQuery = folded(query);
    QList<MarketplaceAgent> result;
    for (const MarketplaceAgent &agent : m_agents) {
        if (!division.isEmpty() && agent.division != division)
            continue;
        if (query.isEmpty() || matches(agent, foldedQuery, localeId))
            result.append(agent);
    }
    return result;
}

// The query must already have gone through folded(). It has to occur within a single text, but the
// stored texts count as well as the shown ones, so an entry can also be found by its untranslated
// name.
bool MarketplaceCatalog::matches(const MarketplaceAgent &agent, const QString &foldedQuery, const QString &localeId)
{
    const MarketplaceAgentDisplay shown = agent.display(localeId);
    const QString texts[] = {shown.name,
                             shown.description,
                             shown.vibe,
                             shown.division,
                             shown.specialty.value_or(QString()),
                             shown.whenToUse.value_or(QString()),
                             agent.name,
                             agent.description,
                             agent.vibe,
                             agent.division,
                             agent.specialty.value_or(QString()),
                             agent.whenToUse.value_or(QString())};
    return std::any_of(std::begin(texts), std::end(texts),
                       [&](const QString &text) { return folded(text).contains(foldedQuery); });
}

// Decomposing comes first because "é" as one character is not a mark: "Crème" is split into
// letters and a separate accent, loses the accent and ends as "creme".
QString MarketplaceCatalog::folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (!c.isMark())
            kept.append(c);
    }
    return kept.toCaseFolded();
}
