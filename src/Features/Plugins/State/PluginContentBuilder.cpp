/*
 * Turns the plugin lists into what the page shows: a loading, failure or empty state, or groups of
 * rows under section headers. The kit's pass takes the input and the text index and asks Modes for
 * the content. The modes work on positions in the catalog or the installed list, filter those, and
 * make rows only for what remains. The two kinds of position are both plain numbers, so a position
 * must go to the function that reads its own list.
 */
#include "Features/Plugins/State/PluginContentBuilder.h"

#include "Features/Plugins/Models/PluginLibrarySection.h"
#include "Localization/I18n.h"

#include <algorithm>

namespace {

using Row = PluginContentRow;
using Content = PluginPageContent;
using Pass = CatalogContentPass<PluginCatalogKind>;
using Positions = QList<qsizetype>;

// The "section-" prefix keeps header keys apart from the "installed-" keys of plugin rows. The
// title is shown as given, while the key does not depend on the language.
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

Row catalogPluginRow(const Pass &pass, const PluginTextIndex::CatalogEntry &entry)
{
    const PluginCatalogItem &item = *entry.item;
    Row row = pass.catalogRow<Row>(entry);
    row.systemIconName = item.systemIconName;
    row.iconURL = item.iconURL;
    row.catalogItem = item;
    // The lookup decides the control: an installed partner gives a mark for enabled or disabled,
    // and only an item without one can offer Install, provided the core can install it.
    row.installedPlugin = pass.index.partners().lookup().installedPlugin(item);
    if (row.installedPlugin)
        row.control = row.installedPlugin->enabled ? Row::Control::LoadedMark : Row::Control::DisabledMark;
    else
        row.control = item.isOrvaneInstallable ? Row::Control::Install : Row::Control::Unavailable;
    // The running install is known by its catalog name, so the item is matched by name and not by
    // id.
    row.isInstalling = pass.input.installingCatalogItemName == item.name;
    return row;
}

// One position reads both the installed list and its entries, so the two must stay in the same
// order and of the same length.
Row installedPluginRow(const Pass &pass, qsizetype position)
{
    const PluginInfo &plugin = pass.index.installed().at(position);
    const PluginTextIndex::InstalledEntry &entry = pass.index.installedEntries().at(position);
    // The key uses the record's own UUID, not the plugin id the core lists.
    Row row = pass.installedRow<Row>(entry, QStringLiteral("installed-") + plugin.id.toString(QUuid::WithoutBraces));
    // Without a catalog partner the icon fields stay as installedRow left them, and the row
    // carries no catalog item.
    if (entry.catalogItem) {
        row.systemIconName = entry.catalogItem->systemIconName;
        row.iconURL = entry.catalogItem->iconURL;
        row.catalogItem = *entry.catalogItem;
    }
    row.control = plugin.enabled ? Row::Control::LoadedMark : Row::Control::DisabledMark;
    row.installedPlugin = plugin;
    return row;
}

QList<Row> catalogRows(const Pass &pass, const Positions &positions)
{
    QList<Row> rows;
    rows.reserve(positions.size());
    for (const qsizetype position : positions)
        rows.append(catalogPluginRow(pass, pass.index.catalogEntries().at(position)));
    return rows;
}

QList<Row> installedRows(const Pass &pass, const Positions &positions)
{
    QList<Row> rows;
    rows.reserve(positions.size());
    for (const qsizetype position : positions)
        rows.append(installedPluginRow(pass, position));
    return rows;
}

// The positions come in by value, so the caller's list stays whole and can be filtered again for
// another source. The order is kept: from 0, 2, 5 with item 2 of another source, 0, 5 remain.
Positions withSource(const Pass &pass, Positions positions, PluginCatalogSource source)
{
    positions.removeIf([&](qsizetype position) { return pass.index.catalog().at(position).source != source; });
    return positions;
}

// The three modes, as CatalogContentPass::build asks for them.
struct Modes
{
    static Content recommended(const Pass &pass, const Positions &catalog);
    static Content all(const Pass &pass, const Positions &catalog, const Positions &custom);
    static Content installed(const Pass &pass, const Positions &plugins);
};

Content recommendedPlugins(const Pass &pass, const Positions &recommended)
{
    // The catalog's loading and failure states come first; otherwise the page could claim that
    // there are no recommended plugins before the catalog has been read.
    if (const auto state =
            pass.catalogStateWithNothingShown<Content>("plugins.loading.catalog", "plugins.empty.catalogLoadFailed"))
        return *state;
    if (!recommended.isEmpty()) {
        QList<Row> rows;
        Content::appendGroup(rows, sectionHeaderRow(QStringLiteral("recommend"), I18n::t(QStringLiteral("catalog.section.recommend")),
                                                    int(recommended.size()), true),
                             catalogRows(pass, recommended));
        return Content::list(std::move(rows));
    }
    // The unfiltered catalog chooses the text: empty means there is nothing to recommend,
    // otherwise nothing matched.
    return Content::empty("puzzlepiece", pass.input.catalog.isEmpty() ? "plugins.empty.noRecommended"
                                                                      : "plugins.empty.noMatchingRecommended");
}

Content Modes::all(const Pass &pass, const Positions &catalogItems, const Positions &customPlugins)
{
    if (pass.isCatalogLoadingWithNothingShown())
        return Content::loading("plugins.loading.catalog");
    // A failed catalog takes over the page only if there are no custom plugins to show; with some,
    // their group still appears below.
    if (pass.hasCatalogFailedWithNothingShown() && customPlugins.isEmpty())
        return pass.catalogFailed<Content>("plugins.empty.catalogLoadFailed");
    if (catalogItems.isEmpty() && customPlugins.isEmpty()) {
        // The unfiltered lists tell a search without hits from a page that has nothing at all:
        // with 12 catalog items and no match, the text is the one for no matching plugins.
        const bool hasAny = !pass.input.catalog.isEmpty() || !pass.input.installed.isEmpty();
        return Content::empty("puzzlepiece", hasAny ? "plugins.empty.noMatchingPlugins" : "plugins.empty.noPlugins");
    }
    QList<Row> rows;
    const auto appendGroup = [&](const QString &key, const char *titleKey, QList<Row> groupRows) {
        if (groupRows.isEmpty())
            return;
        // The header is made before the rows are moved, as it needs their count, and before
        // anything is appended, as an empty list marks the first group. If no recommended plugin
        // matches, the built-in group thus becomes the first.
        Row header = sectionHeaderRow(key, I18n::t(QString::fromLatin1(titleKey)), int(groupRows.size()), rows.isEmpty());
        Content::appendGroup(rows, std::move(header), std::move(groupRows));
    };
    appendGroup(QStringLiteral("recommend"), "catalog.section.recommend",
                catalogRows(pass, withSource(pass, catalogItems, PluginCatalogSource::Recommend)));
    // Catalog items whose source is All form the built-in group.
    appendGroup(QStringLiteral("builtIn"), "catalog.section.builtIn",
                catalogRows(pass, withSource(pass, catalogItems, PluginCatalogSource::All)));
    appendGroup(QStringLiteral("custom"), "catalog.section.custom", installedRows(pass, customPlugins));
    return Content::list(std::move(rows));
}

QString sectionKey(PluginLibrarySection section)
{
    // Takes the part after the last dot, so a title key "catalog.section.custom" gives "custom",
    // the same form of key that Modes::all writes out.
    return pluginLibrarySectionTitleKey(section).section(QLatin1Char('.'), -1);
}

Content Modes::installed(const Pass &pass, const Positions &plugins)
{
    // Loading is shown only while there is no installed list yet; during a reload the plugins
    // already known stay visible.
    if (pass.input.isLoadingInstalled && pass.input.installed.isEmpty())
        return Content::loading("plugins.loading.installed");
    QList<Row> rows;
    // Recommended, built-in, custom; a section without plugins is left out.
    for (const PluginLibrarySection section :
         {PluginLibrarySection::Recommend, PluginLibrarySection::BuiltIn, PluginLibrarySection::Custom}) {
        Positions inSection;
        // The list is scanned once for each section, which keeps the incoming order within a
        // section. The section depends on the plugin together with its catalog partner, if it has
        // one.
        std::copy_if(plugins.cbegin(), plugins.cend(), std::back_inserter(inSection), [&](qsizetype position) {
            const auto &catalogItem = pass.index.installedEntries().at(position).catalogItem;
            return pluginLibrarySection(pass.index.installed().at(position),
                                        catalogItem ? std::optional(*catalogItem) : std::nullopt)
                == section;
        });
        if (!inSection.isEmpty())
            Content::appendGroup(rows, sectionHeaderRow(sectionKey(section), pluginLibrarySectionTitle(section),
                                                        int(inSection.size()), rows.isEmpty()),
                                 installedRows(pass, inSection));
    }
    // Tells an installed list that is empty from one in which nothing matched.
    if (rows.isEmpty())
        return Content::empty("checkmark.circle", pass.input.installed.isEmpty() ? "plugins.empty.noInstalled"
                                                                               : "plugins.empty.noMatchingInstalled");
    return Content::list(std::move(rows));
}

Content Modes::recommended(const Pass &pass, const Positions &catalog)
{
    return recommendedPlugins(pass, withSource(pass, catalog, PluginCatalogSource::Recommend));
}

} // namespace

PluginPageContent PluginContentBuilder::build(const Input &input, PluginTextIndex &index)
{
    return Pass::build<Modes>(input, index);
}

PluginPageContent PluginContentBuilder::build(const Input &input)
{
    // This index ends with the call. The rows hold their catalog item and plugin as copies, so
    // those outlive it.
    PluginTextIndex index;
    return build(input, index);
}

bool PluginContentBuilder::hasGlobalPlugins(const QList<PluginInfo> &plugins)
{
    return std::any_of(plugins.cbegin(), plugins.cend(),
                       [](const PluginInfo &plugin) { return plugin.origin == PluginOrigin::Global; });
}
