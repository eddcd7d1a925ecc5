#pragma once

#include "Features/CatalogKit/State/CatalogTextIndex.h"
#include "Features/Plugins/Models/PluginCatalogItem.h"
#include "Features/Plugins/Models/PluginInfo.h"
#include "Features/Plugins/Models/PluginLookupIndex.h"
#include "Localization/I18nPluginDisplay.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Plugins as the catalog kit's text index reads them.
struct PluginCatalogKind : CatalogKindTypes<PluginCatalogItem, PluginInfo, I18nPluginDisplay>
{
    // The lookup index of both lists, and where its catalog items stand in the catalog.
    class Partners
    {
    public:
        Partners(const QList<PluginCatalogItem> &catalog, const QList<PluginInfo> &installed);

        const PluginLookupIndex &lookup() const { return m_lookup; }
        std::optional<qsizetype> catalogPosition(const PluginInfo &plugin) const;

    private:
        QList<PluginCatalogItem> m_catalog;
        PluginLookupIndex m_lookup;
        QMultiHash<QString, qsizetype> m_positionsById;
    };

    static I18nPluginDisplay catalogDisplay(const PluginCatalogItem &item, const QString &locale);
    static I18nPluginDisplay installedDisplay(const PluginInfo &plugin, const PluginCatalogItem *catalogItem,
                                              const QString &locale);
    // The localized texts first, then the item's own: names, texts, capabilities and keywords.
    static QStringList catalogFields(const PluginCatalogItem &item, const I18nPluginDisplay &display);
    // The localized texts first, then the plugin's own: its id, source and version.
    static QStringList installedFields(const PluginInfo &plugin, const PluginCatalogItem *catalogItem,
                                       const I18nPluginDisplay &display);
};

using PluginTextIndex = CatalogTextIndex<PluginCatalogKind>;
