#pragma once

#include "Features/CatalogKit/Models/CatalogDetailItem.h"
#include "Features/Plugins/Models/PluginCatalogItem.h"
#include "Features/Plugins/Models/PluginInfo.h"

#include <QString>
#include <QUrl>

#include <optional>

// What the detail card shows of one plugin, taken when its row was clicked.
// Its id is "catalog-<catalog id>" or "installed-<plugin id>".
struct PluginDetailPresentationItem : CatalogDetailItem
{
    std::optional<PluginCatalogItem> catalogItem;
    std::optional<PluginInfo> installedPlugin;
    std::optional<QString> systemIconName;
    std::optional<QUrl> iconURL;

    static PluginDetailPresentationItem fromCatalog(const PluginCatalogItem &item,
                                                    const std::optional<PluginInfo> &installedPlugin);
    static PluginDetailPresentationItem fromInstalled(const PluginInfo &plugin,
                                                      const std::optional<PluginCatalogItem> &catalogItem);
};
