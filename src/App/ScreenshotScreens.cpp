#include "App/ScreenshotScreens.h"

#include "App/ScreenshotDashboardScenes.h"

using Result = ScreenshotStage::Result;
using UninstallOutcome = ScreenshotStage::UninstallOutcome;
using Scene = ScreenshotDashboardScenes::Scene;

namespace {

QCoro::Task<Result> uninstallFromReadyScreen(ScreenshotStage &stage, UninstallOutcome outcome)
{
    const Result ready = co_await stage.reachInitialScreen(true);
    if (!ready)
        co_return ready;
    co_return co_await stage.uninstallFromInitialScreen(outcome);
}

QList<ScreenshotScreen> makeScreens()
{
    return {
        {QStringLiteral("startup-check"), QStringLiteral("Start-up check: signed in, the machine being probed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             stage.holdStartupCheck(true);
             const Result signedIn = co_await stage.signIn();
             if (!signedIn)
                 co_return signedIn;
             co_return co_await stage.waitForRoute(MainContentRouter::Checking);
         }},
        {QStringLiteral("sign-in"), QStringLiteral("Sign-in gate, signed out"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await stage.waitForAuthState(AuthState::Kind::NotLoggedIn);
         }},
        {QStringLiteral("sign-in-waiting"), QStringLiteral("Sign-in gate waiting for the browser"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.startSignIn(); }},
        {QStringLiteral("sign-in-error"), QStringLiteral("Sign-in gate after the login service failed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.failSignIn(); }},
        {QStringLiteral("initial"), QStringLiteral("Initial screen without a core: start the installation"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.reachInitialScreen(false); }},
        {QStringLiteral("initial-ready"), QStringLiteral("Initial screen with a core: open the dashboard or uninstall"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.reachInitialScreen(true); }},
        {QStringLiteral("initial-uninstalling"), QStringLiteral("Initial screen while the core is uninstalled"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::Hold);
         }},
        {QStringLiteral("initial-uninstalled"), QStringLiteral("Initial screen after the core was uninstalled"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::RemoveCore);
         }},
        {QStringLiteral("initial-uninstall-error"), QStringLiteral("Initial screen when the core is still there after uninstalling"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::KeepCore);
         }},
        {QStringLiteral("tray-popup"), QStringLiteral("Tray popup over the initial screen"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             const Result ready = co_await stage.reachInitialScreen(false);
             if (!ready)
                 co_return ready;
             co_return co_await stage.openTrayPopup();
         }},
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard: signed in with a core installed"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> {
             const Result installed = stage.installCore();
             if (!installed)
                 co_return installed;
             const Result signedIn = co_await stage.signIn();
             if (!signedIn)
                 co_return signedIn;
             co_return co_await stage.waitForRoute(MainContentRouter::Dashboard);
         }},
        {QStringLiteral("dashboard-chat"), QStringLiteral("Dashboard: chat page with its title, the inspector open and a toast"),
         [](ScreenshotStage &stage) { return ScreenshotDashboardScenes::reach(stage, Scene::ChatWithInspector); }},
        {QStringLiteral("dashboard-page"), QStringLiteral("Dashboard: a page not built yet, beside the collaboration panel"),
         [](ScreenshotStage &stage) { return ScreenshotDashboardScenes::reach(stage, Scene::PlaceholderPage); }},
        {QStringLiteral("dashboard-title-popover"), QStringLiteral("Dashboard: the chat title's list of user messages"),
         [](ScreenshotStage &stage) { return ScreenshotDashboardScenes::reach(stage, Scene::TitlePopover); }},
        {QStringLiteral("dashboard-recommended"), QStringLiteral("Dashboard: the one-time question about recommended extras"),
         [](ScreenshotStage &stage) { return ScreenshotDashboardScenes::reach(stage, Scene::RecommendedExtras); }},
        {QStringLiteral("components"), QStringLiteral("Design-system components on one sheet"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showComponentSheet(); }},
    };
}

} // namespace

const QList<ScreenshotScreen> &ScreenshotScreens::all()
{
    static const QList<ScreenshotScreen> screens = makeScreens();
    return screens;
}

const ScreenshotScreen *ScreenshotScreens::find(const QString &name)
{
    for (const ScreenshotScreen &screen : all()) {
        if (screen.name == name)
            return &screen;
    }
    return nullptr;
}
