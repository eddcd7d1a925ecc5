#pragma once

#include "Features/Agents/Marketplace/MarketplaceAgent.h"

#include <QString>

// The persona files of an installed catalogue entry, in one language.
namespace MarketplaceContentConverter {

struct SplitContent
{
    QString soul;
    QString agents;
};

QString identityMarkdown(const MarketplaceAgent &agent, const QString &localeId);
QString soulMarkdown(const MarketplaceAgent &agent, const QString &localeId);
QString agentsMarkdown(const MarketplaceAgent &agent, const QString &localeId);
// Sections whose "## " heading speaks of identity, manner or rules go to the
// soul half; every other section, and text before the first heading, to the
// agents half.
SplitContent splitContent(const QString &content);

} // namespace MarketplaceContentConverter
