#pragma once

#include "Features/Plugins/Models/PluginCatalogItem.h"
#include "Features/Plugins/Models/PluginInfo.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Matches catalog items and installed plugins whose names differ in case,
// surrounding blanks or a package scope. Built afresh from the current lists
// whenever they may have changed; it keeps copies, never references.
class PluginLookupIndex
{
public:
    PluginLookupIndex(const QList<PluginCatalogItem> &catalogItems, const QList<PluginInfo> &installedPlugins);

    // Trimmed, lower-cased, and only the part after the last slash.
    static QString lookupKey(const QString &text);
    // The first element of the list under each key.
    static QHash<QString, PluginCatalogItem> firstCatalogItems(const QList<PluginCatalogItem> &items,
                                                               const std::function<QString(const PluginCatalogItem &)> &key);
    static QHash<QString, PluginInfo> firstInstalledPlugins(const QList<PluginInfo> &plugins,
                                                            const std::function<QString(const PluginInfo &)> &key);

    // By plugin id among catalog plugin ids, then among catalog names, then by listed name among catalog names.
    std::optional<PluginCatalogItem> catalogItem(const PluginInfo &plugin) const;
    // By catalog plugin id among installed ids, then by name among installed ids, then among listed names.
    std::optional<PluginInfo> installedPlugin(const PluginCatalogItem &item) const;
    // An installed plugin by the lookup key of its plugin id, or of its listed name.
    std::optional<PluginInfo> installedPluginWithId(const QString &pluginId) const;
    std::optional<PluginInfo> installedPluginListedAs(const QString &channel) const;

private:
    QHash<QString, PluginCatalogItem> m_catalogItemsByName;
    QHash<QString, PluginCatalogItem> m_catalogItemsByPluginID;
    QHash<QString, PluginInfo> m_installedPluginsByID;
    QHash<QString, PluginInfo> m_installedPluginsByChannel;
};
