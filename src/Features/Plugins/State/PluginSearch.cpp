/*
 * Decides whether a plugin's texts contain the search text. The query is brought into its search
 * form once, on construction, and matches() brings the fields into the same form before comparing.
 * The static functions build the field lists that matches() can take.
 */
#include "Features/Plugins/State/PluginSearch.h"

#include "Localization/I18n.h"

namespace {

// Lower case in the same form for every locale; composed, so that a
// decomposed accent equals its precomposed letter.
QString searchForm(const QString &text)
{
    // Query and fields must both pass through here, or equal texts could differ in case or
    // composition.
    return text.toLower().normalized(QString::NormalizationForm_C);
}

} // namespace

// Trimming comes first, so a query of blanks alone becomes empty and counts as blank.
PluginSearch::PluginSearch(const QString &searchText)
    : m_query(searchForm(searchText.trimmed()))
{
}

bool PluginSearch::matches(const QStringList &fields) const
{
    if (isBlank())
        return true;
    // Joining lets a query run across neighbouring fields: "Foo" and "Bar" match "foo bar" but not
    // "bar foo". The order of the fields therefore affects the result.
    return searchForm(fields.join(QLatin1Char(' '))).contains(m_query);
}

QStringList PluginSearch::catalogFields(const PluginCatalogItem &item, const I18nPluginDisplay &display)
{
    const QStringList localized = QStringList{display.displayName, display.description, display.longDescription,
                                              display.category}
        + display.capabilities;
    const QStringList own = QStringList{item.displayName, item.description, item.longDescription, item.name,
                                        item.orvanePluginID, item.category}
        + item.capabilities + item.keywords;
    return I18n::localizedSearchFields(localized, own);
}

QStringList PluginSearch::installedFields(const PluginInfo &plugin, const std::optional<PluginCatalogItem> &catalogItem,
                                          const I18nPluginDisplay &display)
{
    const QStringList localized{display.displayName, display.description, display.longDescription, display.category};
    // A plugin without a catalog item is searched by its listed name and id in place of the
    // catalog's name and description.
    const QStringList own{catalogItem ? catalogItem->displayName : plugin.channel,
                          catalogItem ? catalogItem->description : plugin.pluginId,
                          catalogItem ? catalogItem->longDescription : QString(),
                          plugin.pluginId,
                          plugin.source,
                          plugin.version,
                          catalogItem ? catalogItem->category : QString()};
    return I18n::localizedSearchFields(localized, own);
}
