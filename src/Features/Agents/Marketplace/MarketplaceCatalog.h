#pragma once

#include "Features/Agents/Marketplace/MarketplaceAgent.h"

#include <QList>
#include <QString>

#include <optional>

// The built-in agent catalogue, read once from the app's resources. An absent
// or unreadable catalogue is empty.
class MarketplaceCatalog
{
public:
    static constexpr const char *resourcePath = ":/catalog/agents.json";

    explicit MarketplaceCatalog(const QString &path = QString::fromLatin1(resourcePath));
    explicit MarketplaceCatalog(QList<MarketplaceAgent> agents);

    const QList<MarketplaceAgent> &agents() const { return m_agents; }
    // The first catalogue agent with the id.
    std::optional<MarketplaceAgent> agent(const QString &id) const;

private:
    QList<MarketplaceAgent> m_agents;
};
