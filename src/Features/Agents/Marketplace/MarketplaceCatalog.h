#pragma once

#include "Features/Agents/Marketplace/MarketplaceAgent.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The built-in agent catalogue, read once from the app's resources and never
// changed. A missing file, or one with a single bad entry, gives an empty
// catalogue.
class MarketplaceCatalog
{
public:
    static constexpr const char *resourcePath = ":/marketplace_agents.json";

    // The catalogue of the app's resources, loaded on first use. Read-only.
    static const MarketplaceCatalog &shared();

    explicit MarketplaceCatalog(const QString &path = QString::fromLatin1(resourcePath));
    explicit MarketplaceCatalog(QList<MarketplaceAgent> agents);

    const QList<MarketplaceAgent> &agents() const { return m_agents; }
    // Distinct divisions ordered by character code.
    const QStringList &divisions() const { return m_divisions; }
    std::optional<MarketplaceAgent> agent(const QString &id) const;

    QString localizedDivisionName(const QString &division, const QString &localeId) const;
    // Entries of one division (all when empty) whose searched texts contain the
    // query, ignoring case and accents; catalogue order, no ranking.
    QList<MarketplaceAgent> search(const QString &query, const QString &division, const QString &localeId) const;

    static bool matches(const MarketplaceAgent &agent, const QString &foldedQuery, const QString &localeId);
    // The text with accents dropped and case folded, for substring search.
    static QString folded(const QString &text);

private:
    void setAgents(QList<MarketplaceAgent> agents);

    QList<MarketplaceAgent> m_agents;
    QStringList m_divisions;
};
