#pragma once

#include "Features/Plugins/Models/PluginCatalogItem.h"
#include "Features/Plugins/Models/PluginDisplayMode.h"
#include "Features/Plugins/Models/PluginInfo.h"
#include "Features/Plugins/Models/PluginLookupIndex.h"
#include "Features/Plugins/State/InstalledSection.h"
#include "Features/Plugins/State/PluginPageContent.h"

#include <QList>
#include <QString>

#include <optional>

class PluginSearch;

// The plugins page's derived values, computed afresh from the plugin lists,
// the search text and the mode on every pass; nothing is kept between passes.
class PluginContentBuilder
{
public:
    // What one pass reads.
    struct Input
    {
        QList<PluginCatalogItem> catalog;
        QList<PluginInfo> plugins;
        QString searchText;
        PluginDisplayMode mode = PluginDisplayMode::Recommend;
        bool isLoadingPlugins = false;
        bool isLoadingPluginCatalog = false;
        std::optional<QString> pluginCatalogError;
        std::optional<QString> installingCatalogPluginName;
    };

    // The index, the filters and the sections of the input's mode, in the current language.
    static PluginPageContent build(const Input &input);

    // Whether any installed plugin is global; the search does not count.
    static bool hasGlobalPlugins(const QList<PluginInfo> &plugins);
    static QList<PluginCatalogItem> filteredCatalogItems(const QList<PluginCatalogItem> &catalog,
                                                         const PluginSearch &search, const QString &locale);
    static QList<PluginInfo> filteredInstalledPlugins(const QList<PluginInfo> &plugins, const PluginLookupIndex &index,
                                                      const PluginSearch &search, const QString &locale);
    // The plugins no catalog item describes, in their order.
    static QList<PluginInfo> customInstalledPlugins(const QList<PluginInfo> &plugins, const PluginLookupIndex &index);
    // Recommended, built-in, custom; a section without plugins is left out.
    static QList<InstalledSection> installedSections(const QList<PluginInfo> &plugins, const PluginLookupIndex &index);
};
