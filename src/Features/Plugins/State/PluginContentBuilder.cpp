#include "Features/Plugins/State/PluginContentBuilder.h"

#include "Features/Plugins/State/PluginDisplayTexts.h"
#include "Features/Plugins/State/PluginSearch.h"
#include "Localization/I18n.h"

#include <algorithm>

namespace {

using Row = PluginContentRow;

// What every pass of one mode shares: the input, its index and its language.
struct ContentPass
{
    const PluginContentBuilder::Input &input;
    const PluginLookupIndex &index;
    QString locale;
};

QString pageText(const char *key)
{
    return I18n::t(QString::fromLatin1(key));
}

PluginPageContent loadingContent(const char *textKey)
{
    return {PluginPageContent::State::Loading, pageText(textKey), QString(), QString(), {}};
}

PluginPageContent emptyContent(const QString &symbol, const char *titleKey, const QString &detail = QString())
{
    return {PluginPageContent::State::Empty, pageText(titleKey), symbol, detail, {}};
}

PluginPageContent catalogFailedContent(const ContentPass &pass)
{
    return emptyContent(QStringLiteral("exclamationmark.triangle"), "plugins.empty.catalogLoadFailed",
                        pass.input.pluginCatalogError.value_or(QString()));
}

bool isCatalogLoadingWithNothingShown(const ContentPass &pass)
{
    return pass.input.isLoadingPluginCatalog && pass.input.catalog.isEmpty();
}

bool hasCatalogFailedWithNothingShown(const ContentPass &pass)
{
    return pass.input.pluginCatalogError.has_value() && pass.input.catalog.isEmpty();
}

Row sectionHeaderRow(const QString &key, const QString &title, int count, bool isFirstGroup)
{
    Row row;
    row.kind = Row::Kind::SectionHeader;
    row.key = QStringLiteral("section-") + key;
    row.title = title;
    row.count = count;
    row.isFirstGroup = isFirstGroup;
    return row;
}

Row catalogPluginRow(const ContentPass &pass, const PluginCatalogItem &item)
{
    const I18nPluginDisplay display = PluginDisplayTexts::ofCatalogItem(item, pass.locale);
    Row row;
    row.kind = Row::Kind::CatalogPlugin;
    row.key = QStringLiteral("catalog-") + item.id;
    row.displayName = display.displayName;
    row.description = display.description;
    row.systemIconName = item.systemIconName;
    row.iconURL = item.iconURL;
    row.catalogItem = item;
    row.installedPlugin = pass.index.installedPlugin(item);
    if (row.installedPlugin)
        row.control = row.installedPlugin->enabled ? Row::Control::LoadedMark : Row::Control::DisabledMark;
    else
        row.control = item.isOrvaneInstallable ? Row::Control::Install : Row::Control::Unavailable;
    row.isInstalling = pass.input.installingCatalogPluginName == item.name;
    return row;
}

Row installedPluginRow(const ContentPass &pass, const PluginInfo &plugin)
{
    const std::optional<PluginCatalogItem> catalogItem = pass.index.catalogItem(plugin);
    const I18nPluginDisplay display = PluginDisplayTexts::ofInstalledPlugin(plugin, catalogItem, pass.locale);
    Row row;
    row.kind = Row::Kind::InstalledPlugin;
    row.key = QStringLiteral("installed-") + plugin.id.toString(QUuid::WithoutBraces);
    row.displayName = display.displayName;
    row.description = display.description;
    if (catalogItem) {
        row.systemIconName = catalogItem->systemIconName;
        row.iconURL = catalogItem->iconURL;
    }
    row.control = plugin.enabled ? Row::Control::LoadedMark : Row::Control::DisabledMark;
    row.catalogItem = catalogItem;
    row.installedPlugin = plugin;
    return row;
}

// A header over its rows, a divider between neighbouring rows.
void appendGroup(QList<Row> &rows, Row header, QList<Row> groupRows)
{
    rows.append(std::move(header));
    for (qsizetype i = 0; i < groupRows.size(); ++i) {
        groupRows[i].showsDivider = i + 1 < groupRows.size();
        rows.append(std::move(groupRows[i]));
    }
}

QList<Row> catalogRows(const ContentPass &pass, const QList<PluginCatalogItem> &items)
{
    QList<Row> rows;
    rows.reserve(items.size());
    for (const PluginCatalogItem &item : items)
        rows.append(catalogPluginRow(pass, item));
    return rows;
}

QList<Row> installedRows(const ContentPass &pass, const QList<PluginInfo> &plugins)
{
    QList<Row> rows;
    rows.reserve(plugins.size());
    for (const PluginInfo &plugin : plugins)
        rows.append(installedPluginRow(pass, plugin));
    return rows;
}

QList<PluginCatalogItem> withSource(const QList<PluginCatalogItem> &items, PluginCatalogSource source)
{
    QList<PluginCatalogItem> kept;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(kept),
                 [source](const PluginCatalogItem &item) { return item.source == source; });
    return kept;
}

PluginPageContent listContent(QList<Row> rows)
{
    return {PluginPageContent::State::List, QString(), QString(), QString(), std::move(rows)};
}

PluginPageContent recommendedPluginsContent(const ContentPass &pass, const QList<PluginCatalogItem> &items)
{
    if (isCatalogLoadingWithNothingShown(pass))
        return loadingContent("plugins.loading.catalog");
    if (hasCatalogFailedWithNothingShown(pass))
        return catalogFailedContent(pass);
    if (!items.isEmpty()) {
        QList<Row> rows;
        appendGroup(rows, sectionHeaderRow(QStringLiteral("recommend"), pageText("catalog.section.recommend"),
                                           int(items.size()), true),
                    catalogRows(pass, items));
        return listContent(std::move(rows));
    }
    return emptyContent(QStringLiteral("puzzlepiece"), pass.input.catalog.isEmpty() ? "plugins.empty.noRecommended"
                                                                                    : "plugins.empty.noMatchingRecommended");
}

PluginPageContent allPluginsContent(const ContentPass &pass, const QList<PluginCatalogItem> &catalogItems,
                                    const QList<PluginInfo> &customPlugins)
{
    if (isCatalogLoadingWithNothingShown(pass))
        return loadingContent("plugins.loading.catalog");
    if (hasCatalogFailedWithNothingShown(pass) && customPlugins.isEmpty())
        return catalogFailedContent(pass);
    if (catalogItems.isEmpty() && customPlugins.isEmpty()) {
        const bool hasAny = !pass.input.catalog.isEmpty() || !pass.input.plugins.isEmpty();
        return emptyContent(QStringLiteral("puzzlepiece"), hasAny ? "plugins.empty.noMatchingPlugins" : "plugins.empty.noPlugins");
    }
    const QList<PluginCatalogItem> recommended = withSource(catalogItems, PluginCatalogSource::Recommend);
    const QList<PluginCatalogItem> others = withSource(catalogItems, PluginCatalogSource::All);
    QList<Row> rows;
    const auto appendCatalogGroup = [&](const QList<PluginCatalogItem> &items, const QString &key, const char *titleKey) {
        if (!items.isEmpty())
            appendGroup(rows, sectionHeaderRow(key, pageText(titleKey), int(items.size()), rows.isEmpty()),
                        catalogRows(pass, items));
    };
    appendCatalogGroup(recommended, QStringLiteral("recommend"), "catalog.section.recommend");
    appendCatalogGroup(others, QStringLiteral("builtIn"), "catalog.section.builtIn");
    if (!customPlugins.isEmpty())
        appendGroup(rows, sectionHeaderRow(QStringLiteral("custom"), pageText("catalog.section.custom"),
                                           int(customPlugins.size()), rows.isEmpty()),
                    installedRows(pass, customPlugins));
    return listContent(std::move(rows));
}

QString sectionKey(PluginLibrarySection section)
{
    return pluginLibrarySectionTitleKey(section).section(QLatin1Char('.'), -1);
}

PluginPageContent installedPluginsContent(const ContentPass &pass, const QList<InstalledSection> &sections)
{
    if (pass.input.isLoadingPlugins && pass.input.plugins.isEmpty())
        return loadingContent("plugins.loading.installed");
    if (sections.isEmpty()) {
        return emptyContent(QStringLiteral("checkmark.circle"), pass.input.plugins.isEmpty() ? "plugins.empty.noInstalled"
                                                                                             : "plugins.empty.noMatchingInstalled");
    }
    QList<Row> rows;
    for (const InstalledSection &section : sections)
        appendGroup(rows, sectionHeaderRow(sectionKey(section.id), section.title, int(section.items.size()), rows.isEmpty()),
                    installedRows(pass, section.items));
    return listContent(std::move(rows));
}

} // namespace

PluginPageContent PluginContentBuilder::build(const Input &input)
{
    const PluginLookupIndex index(input.catalog, input.plugins);
    const ContentPass pass{input, index, I18n::currentLocaleIdentifier()};
    const PluginSearch search(input.searchText);
    switch (input.mode) {
    case PluginDisplayMode::Recommend:
        return recommendedPluginsContent(
            pass, withSource(filteredCatalogItems(input.catalog, search, pass.locale), PluginCatalogSource::Recommend));
    case PluginDisplayMode::All:
        return allPluginsContent(pass, filteredCatalogItems(input.catalog, search, pass.locale),
                                 customInstalledPlugins(filteredInstalledPlugins(input.plugins, index, search, pass.locale), index));
    case PluginDisplayMode::Installed:
        break;
    }
    return installedPluginsContent(pass, installedSections(filteredInstalledPlugins(input.plugins, index, search, pass.locale), index));
}

bool PluginContentBuilder::hasGlobalPlugins(const QList<PluginInfo> &plugins)
{
    return std::any_of(plugins.cbegin(), plugins.cend(),
                       [](const PluginInfo &plugin) { return plugin.origin == PluginOrigin::Global; });
}

QList<PluginCatalogItem> PluginContentBuilder::filteredCatalogItems(const QList<PluginCatalogItem> &catalog,
                                                                   const PluginSearch &search, const QString &locale)
{
    if (search.isBlank())
        return catalog;
    QList<PluginCatalogItem> kept;
    for (const PluginCatalogItem &item : catalog) {
        if (search.matches(PluginSearch::catalogFields(item, PluginDisplayTexts::ofCatalogItem(item, locale))))
            kept.append(item);
    }
    return kept;
}

QList<PluginInfo> PluginContentBuilder::filteredInstalledPlugins(const QList<PluginInfo> &plugins,
                                                                const PluginLookupIndex &index, const PluginSearch &search,
                                                                const QString &locale)
{
    if (search.isBlank())
        return plugins;
    QList<PluginInfo> kept;
    for (const PluginInfo &plugin : plugins) {
        const std::optional<PluginCatalogItem> catalogItem = index.catalogItem(plugin);
        const I18nPluginDisplay display = PluginDisplayTexts::ofInstalledPlugin(plugin, catalogItem, locale);
        if (search.matches(PluginSearch::installedFields(plugin, catalogItem, display)))
            kept.append(plugin);
    }
    return kept;
}

QList<PluginInfo> PluginContentBuilder::customInstalledPlugins(const QList<PluginInfo> &plugins,
                                                              const PluginLookupIndex &index)
{
    QList<PluginInfo> custom;
    std::copy_if(plugins.cbegin(), plugins.cend(), std::back_inserter(custom),
                 [&index](const PluginInfo &plugin) { return !index.catalogItem(plugin); });
    return custom;
}

QList<InstalledSection> PluginContentBuilder::installedSections(const QList<PluginInfo> &plugins,
                                                               const PluginLookupIndex &index)
{
    QList<InstalledSection> sections;
    for (const PluginLibrarySection section :
         {PluginLibrarySection::Recommend, PluginLibrarySection::BuiltIn, PluginLibrarySection::Custom}) {
        QList<PluginInfo> items;
        std::copy_if(plugins.cbegin(), plugins.cend(), std::back_inserter(items), [&](const PluginInfo &plugin) {
            return pluginLibrarySection(plugin, index.catalogItem(plugin)) == section;
        });
        if (!items.isEmpty())
            sections.append({section, pluginLibrarySectionTitle(section), items});
    }
    return sections;
}
