// Reading a 300-plugin catalog into sorted items (manifests, READMEs, icon
// walks, sorting), against a bare read and JSON parse of the same manifest
// files measured in the same run.
// Run: build/bin/PluginCatalogBench

#include "BenchFigure.h"

#include "Features/Plugins/Services/PluginCatalogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Writes a catalog of generated plugins into a temporary folder, reads it once through the service
// to check the count, then times that same read against a plain read and parse of the JSON files.
// The list of paths returned by the writer ties the two sides together: the baseline opens exactly
// the JSON files that were written.
constexpr int pluginCount = 300;

// Creates the parent folders first, since QFile does not make missing ones, so callers can pass
// nested paths in any order.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

// Every plugin has both manifests, a README and two icons; a third is recommended.
QStringList writeCatalog(const QString &root)
{
    QStringList manifests;
    QJsonArray entries;
    for (int i = 0; i < pluginCount; ++i) {
        // Padded to three digits, so 7 becomes bench-plugin-007 and text order matches number
        // order for all 300 names.
        const QString name = QStringLiteral("bench-plugin-%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString folder = root + QStringLiteral("/plugins/") + name;
        write(folder + QStringLiteral("/package.json"),
              json({{QStringLiteral("name"), QStringLiteral("@bench/") + name},
                    {QStringLiteral("version"), QStringLiteral("1.0.%1").arg(i)},
                    {QStringLiteral("description"), QStringLiteral("Package of plugin %1").arg(i)},
                    {QStringLiteral("orvane"), QJsonObject{{QStringLiteral("extensions"), QJsonArray{QStringLiteral("./index.js")}}}}}));
        // Display names count down while folder names count up: folder 000 holds Bench Plugin 300
        // and folder 299 holds Bench Plugin 1, so the two orders are opposite.
        write(folder + QStringLiteral("/orvane.plugin.json"),
              json({{QStringLiteral("id"), name},
                    {QStringLiteral("displayName"), QStringLiteral("Bench Plugin %1").arg(pluginCount - i)},
                    {QStringLiteral("description"), QStringLiteral("A plugin that does task number %1 well.").arg(i)},
                    {QStringLiteral("capabilities"), QJsonArray{QStringLiteral("One"), QStringLiteral("Two")}},
                    {QStringLiteral("keywords"), QJsonArray{QStringLiteral("bench"), name}}}));
        write(folder + QStringLiteral("/README.md"), QByteArray("# Plugin\n\n").repeated(20));
        write(folder + QStringLiteral("/assets/logo.png"), "png");
        write(folder + QStringLiteral("/assets/small/icon.svg"), "<svg/>");
        manifests << folder + QStringLiteral("/package.json") << folder + QStringLiteral("/orvane.plugin.json");
        // Multiples of three are recommended, 100 of the 300; the order value also runs backwards,
        // from 300 down to 1.
        entries.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("recommended"), i % 3 == 0},
                                   {QStringLiteral("order"), pluginCount - i}});
    }
    const QString marketplace = root + QStringLiteral("/.agents/plugins/marketplace.json");
    write(marketplace, json({{QStringLiteral("plugins"), entries}}));
    // With the marketplace file the list holds 601 paths: two manifests per plugin plus this one.
    // READMEs and icons are left out, so their cost shows only on the service's side.
    manifests.prepend(marketplace);
    return manifests;
}

void readAndParse(const QStringList &files)
{
    for (const QString &path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            QJsonDocument::fromJson(file.readAll());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must outlive both timed calls, because its destructor deletes the catalog they read.
    QTemporaryDir dir;
    const QStringList manifests = writeCatalog(dir.path());
    const auto items = PluginCatalogService::readCatalog(dir.path());
    // An empty result is tested before its size is read, and a wrong count ends the run with 1
    // before any figure is printed.
    if (!items || items->size() != pluginCount) {
        std::fprintf(stderr, "the catalog did not read back as %d plugins\n", pluginCount);
        return 1;
    }
    BenchFigure::print("parseCatalog of a 300-plugin catalog, vs a bare read and JSON parse of its manifests",
                       BenchFigure::interleavedMs([&] { PluginCatalogService::readCatalog(dir.path()); },
                                                  [&] { readAndParse(manifests); }),
                       "-");
    return 0;
}
