// One content pass of the plugins page (lookup index, the search over every
// plugin's localized and own texts, sections and rows) over 1,000 catalog
// items and 300 installed plugins, as a share of one 60 Hz frame.
// Run: build/bin/PluginPageBench

#include "BenchFigure.h"

#include "Features/Plugins/State/PluginContentBuilder.h"

#include <QCoreApplication>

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
    input.plugins = installed();
    // Matches every plugin, so every text is searched and every row built.
    input.searchText = QStringLiteral("  Plugin ");
    for (const auto &[mode, name] : {std::pair{PluginDisplayMode::All, "content pass, All mode, 1,000 catalog + 300 installed, vs a 16.7 ms frame"},
                                     std::pair{PluginDisplayMode::Installed, "content pass, Installed mode, 1,000 catalog + 300 installed, vs a 16.7 ms frame"}}) {
        input.mode = mode;
        if (PluginContentBuilder::build(input).rows.isEmpty()) {
            std::fprintf(stderr, "the pass built no rows\n");
            return 1;
        }
        BenchFigure::print(name, BenchFigure::medianMs([&] { PluginContentBuilder::build(input); }), frameMs, "-");
    }
    return 0;
}
