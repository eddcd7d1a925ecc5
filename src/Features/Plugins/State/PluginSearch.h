#pragma once

#include "Features/Plugins/Models/PluginCatalogItem.h"
#include "Features/Plugins/Models/PluginInfo.h"
#include "Localization/I18nPluginDisplay.h"

#include <QString>
#include <QStringList>

#include <optional>

// The plugins page's search: the query, trimmed and lower-cased, must occur
// as one piece in a plugin's texts joined by single blanks. No word
// splitting and no folding of accents; canonically equivalent forms match.
class PluginSearch
{
public:
    explicit PluginSearch(const QString &searchText);

    // A blank query matches everything without looking at the fields.
    bool isBlank() const { return m_query.isEmpty(); }
    bool matches(const QStringList &fields) const;

    // The localized texts first, then the item's own: names, texts, capabilities and keywords.
    static QStringList catalogFields(const PluginCatalogItem &item, const I18nPluginDisplay &display);
    // The localized texts first, then the plugin's own: its id, source and version.
    static QStringList installedFields(const PluginInfo &plugin, const std::optional<PluginCatalogItem> &catalogItem,
                                       const I18nPluginDisplay &display);

private:
    QString m_query;
};
