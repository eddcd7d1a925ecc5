/*
 * Looks up the record for a detail card in the given index, so that the card follows the current
 * lists.
 */
#include "Features/Plugins/State/PluginDetailInstalledState.h"

std::optional<PluginInfo> resolvedPluginDetailInstalledPlugin(const PluginDetailPresentationItem &item,
                                                              const PluginLookupIndex &index)
{
    // The lookup's answer is final here: falling back to a stored record would show an uninstalled
    // plugin as installed.
    if (item.catalogItem)
        return index.installedPlugin(*item.catalogItem);
    if (!item.installedPlugin)
        return std::nullopt;
    const PluginInfo &stored = *item.installedPlugin;
    // The listed name is tried only when the id finds nothing.
    return index.installedPluginWithId(stored.pluginId)
        .or_else([&] { return index.installedPluginListedAs(stored.channel); })
        .value_or(stored);
}
