/*
 * Gives the catalog kit's text index its plugin-specific parts: the pairing of installed plugins
 * with catalog items, the display texts and the fields a search reads. Partners is built once from
 * both lists and answers from its own members, so it must be built anew when a list changes. An
 * installed plugin's catalog item arrives as a pointer that may be null, and the plugin's own
 * values then stand in.
 */
#include "Features/Plugins/State/PluginCatalogKind.h"

#include "Features/Plugins/State/PluginDisplayTexts.h"
#include "Localization/I18n.h"

PluginCatalogKind::Partners::Partners(const QList<PluginCatalogItem> &catalog, const QList<PluginInfo> &installed)
    : m_catalog(catalog)
    , m_lookup(catalog, installed)
{
    // A multi-hash keeps every position of an id that occurs more than once in the catalog.
    m_positionsById.reserve(catalog.size());
    for (qsizetype i = 0; i < catalog.size(); ++i)
        m_positionsById.insert(catalog.at(i).id, i);
}

std::optional<qsizetype> PluginCatalogKind::Partners::catalogPosition(const PluginInfo &plugin) const
{
    const std::optional<PluginCatalogItem> found = m_lookup.catalogItem(plugin);
    if (!found)
        return std::nullopt;
    // The id only narrows the search and full equality decides: if items 0 and 4 share an id and
    // the partner equals item 4, the result is 4. Entries with equal keys stand next to each
    // other, so the loop may stop at the first other key.
    for (auto it = m_positionsById.constFind(found->id); it != m_positionsById.cend() && it.key() == found->id; ++it) {
        if (m_catalog.at(*it) == *found)
            return *it;
    }
    return std::nullopt;
}

I18nPluginDisplay PluginCatalogKind::catalogDisplay(const PluginCatalogItem &item, const QString &locale)
{
    return PluginDisplayTexts::ofCatalogItem(item, locale);
}

I18nPluginDisplay PluginCatalogKind::installedDisplay(const PluginInfo &plugin, const PluginCatalogItem *catalogItem,
                                                      const QString &locale)
{
    // The display function takes an optional, so the item is copied out of the pointer, and null
    // becomes an empty optional.
    return PluginDisplayTexts::ofInstalledPlugin(
        plugin, catalogItem ? std::optional(*catalogItem) : std::nullopt, locale);
}

QStringList PluginCatalogKind::catalogFields(const PluginCatalogItem &item, const I18nPluginDisplay &display)
{
    const QStringList localized = QStringList{display.displayName, display.description, display.longDescription,
                                              display.category}
        + display.capabilities;
    const QStringList own = QStringList{item.displayName, item.description, item.longDescription, item.name,
                                        item.orvanePluginID, item.category}
        + item.capabilities + item.keywords;
    return I18n::localizedSearchFields(localized, own);
}

QStringList PluginCatalogKind::installedFields(const PluginInfo &plugin, const PluginCatalogItem *catalogItem,
                                               const I18nPluginDisplay &display)
{
    const QStringList localized{display.displayName, display.description, display.longDescription, display.category};
    // Without a catalog item, the listed name and the id take the places of name and description,
    // and the long description and category stay empty.
    const QStringList own{catalogItem ? catalogItem->displayName : plugin.channel,
                          catalogItem ? catalogItem->description : plugin.pluginId,
                          catalogItem ? catalogItem->longDescription : QString(),
                          plugin.pluginId,
                          plugin.source,
                          plugin.version,
                          catalogItem ? catalogItem->category : QString()};
    return I18n::localizedSearchFields(localized, own);
}
