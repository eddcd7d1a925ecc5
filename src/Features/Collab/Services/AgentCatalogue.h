#pragma once

#include "Features/Agents/Marketplace/MarketplaceAgent.h"
#include "Shared/Models/AgentOption.h"

#include <QList>
#include <QString>

// The list of agents a commander prompt offers: the installed ones (never the
// commander itself), then the catalogue agents not installed yet.
namespace AgentCatalogue {

// "[Available Agents]\n- id: name — description…", then
// "\n\n[Marketplace Agents (需招募)]\n- slug: name | specialty | when to use…".
QString describe(const QList<AgentOption> &installed, const QList<MarketplaceAgent> &catalogue);
// A catalogue id as an agent id: lower case, spaces as "-", only letters, digits and "-".
QString slug(const QString &id);

} // namespace AgentCatalogue
