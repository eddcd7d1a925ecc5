#pragma once

#include "Features/Plugins/Models/PluginMarketplaceEntry.h"

#include <QList>
#include <QString>

#include <optional>

// `.agents/plugins/marketplace.json` of a catalog: the plugins it offers, in
// catalog order.
struct PluginMarketplaceManifest
{
    QList<PluginMarketplaceEntry> plugins;

    static QString relativeFilePath() { return QStringLiteral(".agents/plugins/marketplace.json"); }
    // None when the file is missing, unreadable, has no `plugins` or any wrongly typed value.
    static std::optional<PluginMarketplaceManifest> read(const QString &catalogRoot);
};
