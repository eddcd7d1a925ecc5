/*
 * Brings the Skills page into one of five states for a screenshot and registers a scene for each.
 * The registered callbacks hand a stage and a Scene value to reach(), which links the core,
 * prepares a local skill catalog, signs in, opens the tab and then waits for data, rows and
 * stillness in that order. Each step returns a Result, and the first failure ends the scene with
 * that step's message. The core and the catalog have to be in place before sign-in, because the
 * app looks for both once the dashboard is up.
 */
#include "ScreenshotSkillScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/ViewModels/SkillsPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"

#include <QDir>
#include <QPointer>
#include <QProcess>

namespace ScreenshotSkillScenes {
namespace {

using Result = ScreenshotStage::Result;

// The shipped catalog as a committed clone, so that no scene tries to fetch
// it from its repository; each appearance renders in the same home.
Result prepareCatalogClone()
{
    // Seeding comes before the .git test because the folder has to hold files before there is
    // something to commit. A .git folder already present ends the function, so a second appearance
    // in the same home does not commit again.
    const QString path = SkillCatalogService::workingCopy().catalogPath();
    SkillCatalogService::workingCopy().seedBundledCatalogIfNeeded(path);
    if (QDir(path).exists(QStringLiteral(".git")))
        return Result{};
    // Passed as -c options ahead of the subcommand, so the commit has an author even in a home
    // without a git configuration: git -c user.name=... -c user.email=... commit -qm Catalog.
    const QStringList identity{QStringLiteral("-c"), QStringLiteral("user.name=Screenshots"), QStringLiteral("-c"),
                               QStringLiteral("user.email=screenshots@zorvath.invalid")};
    for (const QStringList &arguments : {QStringList{QStringLiteral("init"), QStringLiteral("-q")},
                                         QStringList{QStringLiteral("add"), QStringLiteral("-A")},
                                         QStringList{QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Catalog")}}) {
        QProcess git;
        git.setWorkingDirectory(path);
        git.start(QStringLiteral("git"), identity + arguments);
        // This blocks the thread for up to 30 seconds per command. It also gives false when git
        // cannot be started, so a machine without git fails here with the name of the subcommand.
        if (!git.waitForFinished(30000) || git.exitCode() != 0)
            return std::unexpected(QStringLiteral("git %1 failed in the skill catalog").arg(arguments.first()));
    }
    return Result{};
}

// Detail opens its card over the full catalog list and so shares the mode of All. Recommend and
// RepositoryCard leave the switch for the final return; with no default label, a compiler can warn
// when a new Scene value is not handled.
CatalogDisplayMode modeOf(Scene scene)
{
    switch (scene) {
    case Scene::All:
    case Scene::Detail:
        return CatalogDisplayMode::All;
    case Scene::Installed:
        return CatalogDisplayMode::Installed;
    case Scene::Recommend:
    case Scene::RepositoryCard:
        break;
    }
    return CatalogDisplayMode::Recommend;
}

} // namespace

QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    // The core goes in before sign-in because signInToDashboard() waits for the dashboard route,
    // and that route depends on the core check.
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    const Result cloned = prepareCatalogClone();
    if (!cloned)
        co_return cloned;
    auto showing = stage.signInToDashboard();
    const Result shown = co_await std::move(showing);
    if (!shown)
        co_return shown;

    QPointer<SkillsPageViewModel> page = stage.app()->services()->dashboardPages()->skillsPage();
    stage.app()->services()->dashboardViewModel()->selectTab(DashboardTab::Skills);
    auto opening = stage.waitForPage(QStringLiteral("skillsTabView"));
    const Result opened = co_await std::move(opening);
    if (!opened)
        co_return opened;
    page->setDisplayMode(modeOf(scene));
    // Finished loading alone is not enough: the list of skills must also hold an entry, so a core
    // that lists none makes this wait time out. The page is tested first because it is held by a
    // guarded pointer.
    auto loading = stage.waitUntil(
        [page] {
            return page && page->model()->hasLoadedSkillCatalog() && !page->model()->isLoadingSkillCatalog()
                && !page->model()->isLoadingSkills() && !page->model()->skills().isEmpty();
        },
        QStringLiteral("the skill catalog and the installed skills"));
    const Result loaded = co_await std::move(loading);
    if (!loaded)
        co_return loaded;
    // Loaded models do not mean built rows, so a drawn row is awaited as well. The installed list
    // uses its own row type, and the other four scenes look for a catalog row.
    auto drawn = stage.waitForItem(scene == Scene::Installed ? QStringLiteral("installedSkillListRow")
                                                             : QStringLiteral("catalogSkillListRow"));
    const Result rows = co_await std::move(drawn);
    if (!rows)
        co_return rows;
    if (scene == Scene::Detail) {
        page->presentDetail(QStringLiteral("catalog-web-research"));
        auto presenting = stage.waitForItem(QStringLiteral("documentationText"));
        const Result presented = co_await std::move(presenting);
        if (!presented)
            co_return presented;
    } else if (scene == Scene::RepositoryCard) {
        page->openManualInstallSheet();
        auto presenting = stage.waitForItem(QStringLiteral("repositoryField"));
        const Result presented = co_await std::move(presenting);
        if (!presented)
            co_return presented;
    }
    // The card or list may still be animating after its item appears, so the scene ends when
    // nothing moves.
    auto resting = stage.waitForStillness();
    co_return co_await std::move(resting);
}

void registerScenes(ScreenshotSceneRegistry &registry)
{
    // The callbacks capture nothing and are not coroutines themselves: they return the task of
    // reach(), which keeps its own copy of the Scene but a reference to the stage. The stage
    // therefore has to outlive the task.
    registry.add(QStringLiteral("skills"),
                 QStringLiteral("Skills page, All: the catalog with its icons, install buttons and marks, then the custom skills"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::All); });
    registry.add(QStringLiteral("skills-installed"), QStringLiteral("Skills page, Installed: the skills the core lists"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::Installed);
                 });
    registry.add(QStringLiteral("skills-recommend"), QStringLiteral("Skills page, Recommend: the first view"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::Recommend);
                 });
    registry.add(QStringLiteral("skills-detail"),
                 QStringLiteral("Skills page: a catalog skill's card with its chips, install button and documentation"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Detail); });
    registry.add(QStringLiteral("skills-repository"), QStringLiteral("Skills page: the card that installs from a repository"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::RepositoryCard);
                 });
}

} // namespace ScreenshotSkillScenes
