#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Install/BundledResources.h"
#include "Features/CatalogKit/Models/RecommendedInstallMarker.h"
#include "Features/Plugins/Services/RecommendedPluginBootstrapper.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "StandInCli.h"
#include "TestHome.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Searches the model's current list and returns a copy, or nullopt when the id is absent. The copy
// does not follow later changes, so tests call this again after an operation to see the new state.
std::optional<PluginInfo> installed(const PluginListViewModel &model, const QString &pluginId)
{
    for (const PluginInfo &plugin : model.plugins()) {
        if (plugin.pluginId == pluginId)
            return plugin;
    }
    return std::nullopt;
}

std::optional<PluginCatalogItem> catalogItem(const PluginListViewModel &model, const QString &name)
{
    for (const PluginCatalogItem &item : model.pluginCatalog()) {
        if (item.name == name)
            return item;
    }
    return std::nullopt;
}

} // namespace

// The plugin operations and the recommended bootstrap against the stand-in
// core in a temporary home, with the shipped catalog.
class tst_PluginsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and points the resources at the source tree, so the catalog there is
    // used without an installed application. cleanup() takes the override back even after a failed
    // test.
    void init() { BundledResources::setDirectoryOverride(QStringLiteral(ZORVATH_SOURCE_DIR "/resources")); }
    void cleanup() { BundledResources::clearDirectoryOverride(); }

    void listInstallDisableEnableUninstall()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        // The order of these locals matters: the lambdas below hold references to the service and
        // the message lists, and the service holds a pointer to the executor. Being declared
        // later, the model is destroyed before them.
        TestHome home;
        StandInCli cli(home);
        CommandExecutor executor;
        OrvaneService service(&executor);
        QStringList successes;
        QStringList errors;
        CoreCommandOperations operations;
        operations.runCommand = [&service](QString command, double timeout) {
            return service.runCommandDetailed(command, timeout);
        };
        operations.showSuccess = [&successes](const QString &message) { successes.append(message); };
        operations.showError = [&errors](const QString &message) { errors.append(message); };
        PluginListViewModel model(std::move(operations));

        // waitFor runs an event loop until the coroutine has finished, so the checks after it see
        // the final state.
        QCoro::waitFor(model.loadPluginMarket(false));
        QVERIFY2(!model.pluginCatalogError(), qPrintable(model.pluginCatalogError().value_or(QString())));
        // The number is that of the shipped catalog and has to change along with it.
        QCOMPARE(model.pluginCatalog().size(), 4);
        QCOMPARE(installed(model, u"telegram"_s)->origin, PluginOrigin::Bundled);

        QCoro::waitFor(model.installCatalogPlugin(*catalogItem(model, u"weather-tools"_s)));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(successes.last(), u"Weather Tools installed."_s);
        // Kept as a value for the calls below. Its enabled flag stays true after the disabling,
        // which is why the checks look the plugin up anew.
        const std::optional<PluginInfo> weather = installed(model, u"weather-tools"_s);
        QVERIFY(weather && weather->enabled);
        QCOMPARE(weather->origin, PluginOrigin::Global);

        QCoro::waitFor(model.disablePlugin(*weather));
        QVERIFY(!installed(model, u"weather-tools"_s)->enabled);
        QCoro::waitFor(model.enablePlugin(*weather));
        QVERIFY(installed(model, u"weather-tools"_s)->enabled);
        // The package is installed under one name and listed under another:
        // "@orvane-china/dingtalk" appears as "dingtalk-connector" with the channel "dingtalk".
        QVERIFY(QCoro::waitFor(model.installPluginAndReturnSuccess(u"@orvane-china/dingtalk"_s, false)));
        QCOMPARE(installed(model, u"dingtalk-connector"_s)->channelIds, QStringList{u"dingtalk"_s});

        QCoro::waitFor(model.uninstallPlugin(*weather));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(successes.last(), u"Weather Tools uninstalled."_s);
        QVERIFY(!installed(model, u"weather-tools"_s));
        // The list alone could be right while files stay behind, so the directory is checked too.
        QVERIFY(!QFileInfo::exists(home.filePath(u".orvane/extensions/weather-tools"_s)));

        // A bundled plugin is refused with a message through showError. No error had been reported
        // up to here, so the last one belongs to this call.
        QCoro::waitFor(model.uninstallPlugin(*installed(model, u"telegram"_s)));
        QCOMPARE(errors.last(), u"Plugins that come with the core cannot be uninstalled."_s);
    }

    void bootstrapInstallsTheRecommendedPluginsOnce()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        TestHome home;
        StandInCli cli(home);
        CommandExecutor executor;
        OrvaneService service(&executor);
        QStringList lines;
        RecommendedInstallOperations operations;
        // Records each command before passing it on, so the test can count what the bootstrapper
        // really ran.
        operations.runCommand = [&service, &lines](QString command, double timeout) {
            lines.append(command);
            return service.runCommandDetailed(command, timeout);
        };
        // Both conditions are answered with yes, so neither the gateway nor a missing approval
        // holds the installation back.
        operations.isGatewayRunning = [] { return true; };
        operations.installApproved = [] { return true; };
        RecommendedPluginBootstrapper bootstrapper(std::move(operations));

        QCoro::waitFor(bootstrapper.bootstrapIfNeeded());
        // The first run takes two commands. The count is the baseline for the second run below.
        QCOMPARE(lines.size(), 2);
        QVERIFY(QFileInfo::exists(home.filePath(u".orvane/extensions/weather-tools/index.js"_s)));
        // Read back from disk and not from the bootstrapper, since the marker is what lasts beyond
        // this object.
        const auto marker = RecommendedInstallMarker::read(RecommendedInstallBootstrapper::markerPath(RecommendedPluginBootstrapper::kind), u"Plugin"_s);
        QVERIFY(marker && marker->isCompleted());
        QCOMPARE(marker->installedNames, QStringList{u"weather-tools"_s});

        QCoro::waitFor(bootstrapper.bootstrapIfNeeded());
        // Still two: with the completed marker in place the second call runs no command at all,
        // not even a listing.
        QCOMPARE(lines.size(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_PluginsEndToEnd)
#include "tst_PluginsEndToEnd.moc"
