/*
 * Brings the app to its plugins page for a screenshot and leaves it in one of five states. reach()
 * installs the core and two shipped plugins, signs in, opens the page, sets the display mode given
 * by modeOf(), and waits for the data and then for the drawn rows before it opens a card or a
 * sheet. The order matters: the plugins are in place before the dashboard first appears. A step
 * that fails ends the scene there and its error text is passed up unchanged. registerScenes() ties
 * each state to a command-line name.
 */
#include "ScreenshotPluginScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Plugins/Services/PluginCatalogService.h"
#include "Features/Plugins/ViewModels/InstallPluginSheetViewModel.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Features/Plugins/ViewModels/PluginsPageViewModel.h"
#include "Platform/ShellQuote.h"

#include <QDir>
#include <QPointer>

namespace ScreenshotPluginScenes {
namespace {

using Result = ScreenshotStage::Result;

// Installs the shipped weather and memo plugins and disables the memo one;
// each appearance renders in the same home, and a reinstall replaces.
QCoro::Task<Result> installFixturePlugins(ScreenshotStage &stage)
{
    // The two plugins come out of the catalogue's own plugins folder; without a catalogue there is
    // nothing to install and the scene fails.
    const std::optional<QString> shipped = PluginCatalogService::workingCopy().bundledCatalogURL();
    if (!shipped)
        co_return std::unexpected(QStringLiteral("the app has no shipped plugin catalog"));
    OrvaneService *service = stage.app()->services()->orvaneService();
    const QStringList lines{
        QStringLiteral("orvane plugins install ") + shellQuote(QDir(*shipped).filePath(QStringLiteral("plugins/weather-tools"))),
        QStringLiteral("orvane plugins install ") + shellQuote(QDir(*shipped).filePath(QStringLiteral("plugins/memo-sync"))),
        QStringLiteral("orvane plugins disable memo-sync"),
    };
    // One command at a time and in this order: memo-sync can be disabled only once the line before
    // has installed it. The first refusal stops the rest.
    for (const QString &line : lines) {
        // The error stream is folded into the output, so that the message below can quote what the
        // command complained about.
        auto running = service->runCommandDetailed(line + QStringLiteral(" 2>&1"), 60);
        const ShellResult result = co_await std::move(running);
        if (!result.succeeded())
            co_return std::unexpected(QStringLiteral("the stand-in core refused \"%1\": %2").arg(line, result.output.value_or(QString())));
    }
    co_return Result{};
}

// The detail card opens over All and the install sheet over Recommend, which is the value returned
// after the switch. There is no default case, so a compiler can warn when a new scene is not
// handled here.
CatalogDisplayMode modeOf(Scene scene)
{
    switch (scene) {
    case Scene::All:
        return CatalogDisplayMode::All;
    case Scene::Installed:
        return CatalogDisplayMode::Installed;
    case Scene::Recommend:
    case Scene::InstallSheet:
        break;
    case Scene::Detail:
        return CatalogDisplayMode::All;
    }
    return CatalogDisplayMode::Recommend;
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    auto installing = installFixturePlugins(stage);
    const Result fixtures = co_await std::move(installing);
    if (!fixtures)
        co_return fixtures;
    auto showing = stage.signInToDashboard();
    const Result shown = co_await std::move(showing);
    if (!shown)
        co_return shown;

    // The pointer turns null if the page is destroyed, and the polling lambda below tests it on
    // each check.
    QPointer<PluginsPageViewModel> page = stage.app()->services()->dashboardPages()->pluginsPage();
    stage.app()->services()->dashboardViewModel()->selectTab(DashboardTab::Plugins);
    auto opening = stage.waitForPage(QStringLiteral("pluginsTabView"));
    const Result opened = co_await std::move(opening);
    if (!opened)
        co_return opened;
    page->setDisplayMode(modeOf(scene));
    // Catalogue and installed plugins load separately, so both must be done. An empty installed
    // list counts as not ready, because two plugins were just installed.
    auto loading = stage.waitUntil(
        [page] {
            return page && page->model()->hasLoadedPluginCatalog() && !page->model()->isLoadingPluginCatalog()
                && !page->model()->isLoadingPlugins() && !page->model()->plugins().isEmpty();
        },
        QStringLiteral("the plugin catalog and the installed plugins"));
    const Result loaded = co_await std::move(loading);
    if (!loaded)
        co_return loaded;
    // Loaded data is not yet a drawn list. The Installed mode draws rows of another kind, so the
    // name to wait for depends on the scene.
    auto drawn = stage.waitForItem(scene == Scene::Installed ? QStringLiteral("installedPluginListRow")
                                                             : QStringLiteral("catalogPluginListRow"));
    const Result rows = co_await std::move(drawn);
    if (!rows)
        co_return rows;
    if (scene == Scene::Detail) {
        // The card's id is the plugin's folder name behind a "catalog-" prefix: weather-tools
        // becomes catalog-weather-tools.
        page->presentDetail(QStringLiteral("catalog-weather-tools"));
        auto opening = stage.waitForItem(QStringLiteral("documentationText"));
        const Result opened = co_await std::move(opening);
        if (!opened)
            co_return opened;
    } else if (scene == Scene::InstallSheet) {
        page->setShowInstallSheet(true);
        page->installSheet()->setSelectedPreset(PluginPreset::DingTalk);
        auto opening = stage.waitForItem(QStringLiteral("installSheetInstallButton"));
        const Result opened = co_await std::move(opening);
        if (!opened)
            co_return opened;
    }
    // All five states end here, so an animation started by the card, the sheet or the mode change
    // has come to rest before the picture.
    auto resting = stage.waitForStillness();
    co_return co_await std::move(resting);
}

void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("plugins"),
                 QStringLiteral("Plugins page, All: recommended, built-in and custom groups, installed and disabled marks, icons"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::All); });
    registry.add(QStringLiteral("plugins-installed"),
                 QStringLiteral("Plugins page, Installed: the installed plugins by section, one disabled"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::Installed);
                 });
    registry.add(QStringLiteral("plugins-recommend"), QStringLiteral("Plugins page, Recommend: the first view, update-all shown"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::Recommend);
                 });
    registry.add(QStringLiteral("plugins-detail"),
                 QStringLiteral("Plugins page: an installed global plugin's card with its chips, actions and documentation"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Detail); });
    registry.add(QStringLiteral("plugins-install-sheet"), QStringLiteral("Plugins page: the install sheet with the DingTalk preset"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::InstallSheet);
                 });
}

} // namespace ScreenshotPluginScenes
