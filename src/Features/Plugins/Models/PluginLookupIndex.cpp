/*
 * Pairs catalog items with installed plugins through four hash maps, two for each side, filled
 * once in the constructor. Names pass through the same normalization when stored and when looked
 * up, so both sides must keep using lookupKey. The two matching methods try their maps from the
 * most to the least specific name and stop at the first hit.
 */
#include "Features/Plugins/Models/PluginLookupIndex.h"

namespace {

template <typename Record>
QHash<QString, Record> firstByKey(const QList<Record> &records, const std::function<QString(const Record &)> &key)
{
    QHash<QString, Record> map;
    for (const Record &record : records) {
        const QString recordKey = PluginLookupIndex::lookupKey(key(record));
        // QHash::insert would replace an existing value, so this check is what lets the earliest
        // record win, for instance when "@a/chat" and "@b/chat" both reduce to "chat".
        if (!map.contains(recordKey))
            map.insert(recordKey, record);
    }
    return map;
}

template <typename Record>
std::optional<Record> lookUp(const QHash<QString, Record> &map, const QString &text)
{
    const auto found = map.constFind(PluginLookupIndex::lookupKey(text));
    return found == map.cend() ? std::nullopt : std::optional<Record>(*found);
}

} // namespace

PluginLookupIndex::PluginLookupIndex(const QList<PluginCatalogItem> &catalogItems, const QList<PluginInfo> &installedPlugins)
    : m_catalogItemsByName(firstCatalogItems(catalogItems, [](const PluginCatalogItem &item) { return item.name; }))
    , m_catalogItemsByPluginID(firstCatalogItems(catalogItems, [](const PluginCatalogItem &item) { return item.orvanePluginID; }))
    , m_installedPluginsByID(firstInstalledPlugins(installedPlugins, [](const PluginInfo &plugin) { return plugin.pluginId; }))
    , m_installedPluginsByChannel(firstInstalledPlugins(installedPlugins, [](const PluginInfo &plugin) { return plugin.channel; }))
{
}

QString PluginLookupIndex::lookupKey(const QString &text)
{
    const QString lowered = text.trimmed().toLower();
    // With no slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole text; "
    // @Scope/My-Plugin " becomes "my-plugin".
    return lowered.mid(lowered.lastIndexOf(QLatin1Char('/')) + 1);
}

QHash<QString, PluginCatalogItem> PluginLookupIndex::firstCatalogItems(
    const QList<PluginCatalogItem> &items, const std::function<QString(const PluginCatalogItem &)> &key)
{
    // The std::function parameter lets callers pass a lambda, from which the template could not
    // deduce its record type.
    return firstByKey(items, key);
}

QHash<QString, PluginInfo> PluginLookupIndex::firstInstalledPlugins(const QList<PluginInfo> &plugins,
                                                                    const std::function<QString(const PluginInfo &)> &key)
{
    return firstByKey(plugins, key);
}

std::optional<PluginCatalogItem> PluginLookupIndex::catalogItem(const PluginInfo &plugin) const
{
    // Each or_else step runs only when the one before it found nothing, so the order of the steps
    // is the order of precedence.
    return lookUp(m_catalogItemsByPluginID, plugin.pluginId)
        .or_else([&] { return lookUp(m_catalogItemsByName, plugin.pluginId); })
        .or_else([&] { return lookUp(m_catalogItemsByName, plugin.channel); });
}

std::optional<PluginInfo> PluginLookupIndex::installedPlugin(const PluginCatalogItem &item) const
{
    return lookUp(m_installedPluginsByID, item.orvanePluginID)
        .or_else([&] { return lookUp(m_installedPluginsByID, item.name); })
        .or_else([&] { return lookUp(m_installedPluginsByChannel, item.name); });
}

std::optional<PluginInfo> PluginLookupIndex::installedPluginWithId(const QString &pluginId) const
{
    return lookUp(m_installedPluginsByID, pluginId);
}

std::optional<PluginInfo> PluginLookupIndex::installedPluginListedAs(const QString &channel) const
{
    return lookUp(m_installedPluginsByChannel, channel);
}
