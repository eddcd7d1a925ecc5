/*
 * Builds the detail card's item from either side: a catalog entry with its installed plugin if
 * there is one, or an installed plugin with its catalog entry if there is one. Both paths resolve
 * the texts for the current locale first, then fill the base part in the inner braces and the
 * plugin-specific members after it, so the initializers must follow the declaration order.
 */
#include "Features/Plugins/Models/PluginDetailPresentationItem.h"

#include "Features/Plugins/Models/PluginLibrarySection.h"
#include "Localization/I18n.h"

namespace {

std::optional<I18n::PluginFields> fieldsOf(const std::optional<PluginCatalogItem> &item)
{
    return item ? std::optional<I18n::PluginFields>(I18n::pluginFields(*item)) : std::nullopt;
}

} // namespace

PluginDetailPresentationItem PluginDetailPresentationItem::fromCatalog(const PluginCatalogItem &item,
                                                                       const std::optional<PluginInfo> &installedPlugin)
{
    const I18nPluginDisplay display = I18n::pluginDisplay(I18n::pluginFields(item), I18n::currentLocaleIdentifier());
    const PluginLibrarySection section =
        item.source == PluginCatalogSource::Recommend ? PluginLibrarySection::Recommend : PluginLibrarySection::BuiltIn;
    // The prefix keeps the ids apart when the same plugin is opened from the catalog and from the
    // installed list.
    return {{QStringLiteral("catalog-") + item.id, item.name, display.displayName, display.description,
             display.longDescription, pluginLibrarySectionTitle(section)},
            item,
            installedPlugin,
            item.systemIconName,
            item.iconURL};
}

PluginDetailPresentationItem PluginDetailPresentationItem::fromInstalled(const PluginInfo &plugin,
                                                                         const std::optional<PluginCatalogItem> &catalogItem)
{
    const I18nPluginDisplay display = I18n::installedPluginDisplay(
        {plugin.channel, plugin.pluginId, plugin.source, plugin.version, plugin.enabled}, fieldsOf(catalogItem),
        I18n::currentLocaleIdentifier());
    // Without a catalog item the plugin id stands in as the name, the section becomes custom and
    // both icon fields stay empty.
    return {{QStringLiteral("installed-") + plugin.pluginId, catalogItem ? catalogItem->name : plugin.pluginId,
             display.displayName, display.description, display.longDescription,
             pluginLibrarySectionTitle(pluginLibrarySection(plugin, catalogItem))},
            catalogItem,
            plugin,
            catalogItem ? catalogItem->systemIconName : std::nullopt,
            catalogItem ? catalogItem->iconURL : std::nullopt};
}
