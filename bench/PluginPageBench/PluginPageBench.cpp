// One search keystroke on the plugins page: the content pass (the search over
// every plugin's localized and own texts, the sections and their rows) over
// 1,000 catalog items and 300 installed plugins, as a share of one 60 Hz
// frame. As on the skills page, the page keeps the plugins' texts and the
// lookup index between keystrokes while the lists and the language stay the
// same; the pass that makes them (after a catalog read, a listing or a
// language change) is its own figure.
// Run: build/bin/PluginPageBench

#include "BenchFigure.h"

#include "Features/Plugins/State/PluginContentBuilder.h"
#include "Features/Plugins/ViewModels/PluginContentListModel.h"

#include <QCoreApplication>

#include <tuple>

namespace {

constexpr int catalogCount = 1000;
constexpr int installedCount = 300;
constexpr double frameMs = 1000.0 / 60.0;

QList<PluginCatalogItem> catalog()
{
    QList<PluginCatalogItem> items;
    for (int i = 0; i < catalogCount; ++i) {
        PluginCatalogItem item;
        item.id = item.name = item.orvanePluginID = QStringLiteral("bench-plugin-%1").arg(i, 4, 10, QLatin1Char('0'));
        item.displayName = QStringLiteral("Bench Plugin %1").arg(i);
        item.description = QStringLiteral("A plugin that does task number %1 well.").arg(i);
        item.longDescription = QStringLiteral("# Bench Plugin %1\n\nIt connects the core to service %1.").arg(i);
        item.category = i % 2 ? QStringLiteral("Tools") : QStringLiteral("Channels");
        item.capabilities = {QStringLiteral("Read"), QStringLiteral("Write")};
        item.keywords = {QStringLiteral("bench"), item.name};
        item.source = i % 5 == 0 ? PluginCatalogSource::Recommend : PluginCatalogSource::All;
        item.isOrvaneInstallable = true;
        items.append(item);
    }
    return items;
}

// Two of three match a catalog item (by id or by scoped name); the rest are custom.
QList<PluginInfo> installed()
{
    QList<PluginInfo> plugins;
    for (int i = 0; i < installedCount; ++i) {
        PluginInfo plugin;
        plugin.id = QUuid::createUuid();
        const QString name = QStringLiteral("bench-plugin-%1").arg(i * 3, 4, 10, QLatin1Char('0'));
        plugin.pluginId = i % 3 == 0 ? QStringLiteral("custom-plugin-%1").arg(i) : i % 3 == 1 ? name : QStringLiteral("@bench/") + name;
        plugin.channel = plugin.pluginId;
        plugin.enabled = i % 4 != 0;
        plugin.origin = PluginOrigin::Global;
        plugin.source = QStringLiteral("global:%1/dist/index.js").arg(plugin.pluginId);
        plugin.version = QStringLiteral("1.%1.0").arg(i);
        plugins.append(plugin);
    }
    return plugins;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PluginContentBuilder::Input input;
    input.catalog = catalog();
    input.installed = installed();
    // Matches every plugin, so every text is searched and every row built.
    input.searchText = QStringLiteral("  Plugin ");
    PluginTextIndex index;
    for (const auto &[mode, name] :
         {std::pair{CatalogDisplayMode::All, "search keystroke, All mode, 1,000 catalog + 300 installed, vs a 16.7 ms frame"},
          std::pair{CatalogDisplayMode::Installed, "search keystroke, Installed mode, 1,000 catalog + 300 installed, vs a 16.7 ms frame"},
          std::pair{CatalogDisplayMode::Recommend, "search keystroke, Recommend mode, 1,000 catalog + 300 installed, vs a 16.7 ms frame"}}) {
        input.mode = mode;
        if (PluginContentBuilder::build(input, index).rows.isEmpty()) {
            std::fprintf(stderr, "the pass built no rows\n");
            return 1;
        }
        BenchFigure::print(name, BenchFigure::against(BenchFigure::seriesMs([&] { PluginContentBuilder::build(input, index); }), frameMs),
                           "<= 0.5x");
    }
    input.mode = CatalogDisplayMode::All;
    BenchFigure::print("first pass after the lists or the language changed (every plugin's texts made), All mode, vs a 16.7 ms frame",
                       BenchFigure::against(BenchFigure::seriesMs([&] {
                                                PluginTextIndex fresh;
                                                PluginContentBuilder::build(input, fresh);
                                            }),
                                            frameMs),
                       "-");
    // What the page's list then does with the rows: only the rows that come or go change.
    PluginContentListModel list;
    const auto rowsFor = [&](const QString &searchText) {
        input.searchText = searchText;
        return PluginContentBuilder::build(input, index).rows;
    };
    const qsizetype allRows = rowsFor(QStringLiteral("plugin")).size();
    const qsizetype fewRows = rowsFor(QStringLiteral("plugin 1")).size();
    for (const auto &[from, to, direction] : {std::tuple{"plugin", "plugin 1", "%1 rows to %2"},
                                              std::tuple{"plugin 1", "plugin", "%2 rows to %1"}}) {
        const QByteArray name = QStringLiteral("search keystroke with the list taking the rows, All mode, ")
                                    .append(QString::fromLatin1(direction).arg(allRows).arg(fewRows))
                                    .append(QStringLiteral(", vs a 16.7 ms frame"))
                                    .toUtf8();
        BenchFigure::print(name.constData(),
                           BenchFigure::against(BenchFigure::seriesMsAfter([&] { list.setRows(rowsFor(QString::fromLatin1(from))); },
                                                                           [&] { list.setRows(rowsFor(QString::fromLatin1(to))); }),
                                                frameMs),
                           "<= 0.5x");
    }
    return 0;
}
