/*
 * Converts catalog items and installed plugins into the field sets that the localization code
 * takes, so that rows and search get their texts by the same path.
 */
#pragma once

#include "Features/Plugins/Models/PluginCatalogItem.h"
#include "Features/Plugins/Models/PluginInfo.h"
#include "Localization/I18n.h"

#include <optional>

// A plugin's texts in a language, as the page's rows and its search read them.
namespace PluginDisplayTexts {

inline I18nPluginDisplay ofCatalogItem(const PluginCatalogItem &item, const QString &locale)
{
    return I18n::pluginDisplay(I18n::pluginFields(item), locale);
}

inline I18nPluginDisplay ofInstalledPlugin(const PluginInfo &plugin, const std::optional<PluginCatalogItem> &catalogItem,
                                           const QString &locale)
{
    // An empty optional tells the localization that there are no catalog texts, leaving it the
    // plugin's own values.
    const std::optional<I18n::PluginFields> catalogFields =
        catalogItem ? std::optional<I18n::PluginFields>(I18n::pluginFields(*catalogItem)) : std::nullopt;
    // The values are matched by position, so their order must follow the fields of the target
    // type.
    return I18n::installedPluginDisplay({plugin.channel, plugin.pluginId, plugin.source, plugin.version, plugin.enabled},
                                        catalogFields, locale);
}

} // namespace PluginDisplayTexts
