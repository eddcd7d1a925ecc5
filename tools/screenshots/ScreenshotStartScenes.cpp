/*
 * Registers the scenes from the sign-in gate to the initial screen, each as a name, a description
 * and a coroutine that drives the stage into the state to be shown. A coroutine hands back the
 * stage's Result: the first step that fails ends the scene with its error, and success means the
 * state has been reached. The scenes count on the state that reset() leaves, signed out with no
 * core and nothing held, and not on one another. They leave holds, popups and the sign-in in place
 * at the end, for the next reset() to undo.
 */
#include "ScreenshotStartScenes.h"

#include "ScreenshotSceneRegistry.h"

namespace ScreenshotStartScenes {

using Result = ScreenshotStage::Result;

namespace {

using UninstallOutcome = ScreenshotStage::UninstallOutcome;

// Installs the core fixture on the way, since there must be a core to uninstall. The outcome alone
// then separates the three uninstall scenes.
QCoro::Task<Result> uninstallFromReadyScreen(ScreenshotStage &stage, UninstallOutcome outcome)
{
    const Result ready = co_await stage.reachInitialScreen(true);
    if (!ready)
        co_return ready;
    co_return co_await stage.uninstallFromInitialScreen(outcome);
}

} // namespace

void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("startup-check"), QStringLiteral("Start-up check: signed in, the machine being probed"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> {
                     // The hold has to come before the sign-in: once signed in, the route's probes
                     // could finish and leave the checking route before the wait below sees it.
                     stage.holdStartupCheck(true);
                     const Result signedIn = co_await stage.signIn();
                     if (!signedIn)
                         co_return signedIn;
                     co_return co_await stage.waitForRoute(MainContentRouter::Checking);
                 });
    registry.add(QStringLiteral("sign-in"), QStringLiteral("Sign-in gate, signed out"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> {
                     // Nothing to drive here: reset() already ends at the signed-out gate, so this
                     // only confirms it.
                     co_return co_await stage.waitForAuthState(AuthState::Kind::NotLoggedIn);
                 });
    registry.add(QStringLiteral("sign-in-waiting"), QStringLiteral("Sign-in gate waiting for the browser"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.startSignIn(); });
    registry.add(QStringLiteral("sign-in-no-browser"), QStringLiteral("Sign-in gate when no browser could be opened: the address to open"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.startSignInWithoutBrowser(); });
    registry.add(QStringLiteral("sign-in-error"), QStringLiteral("Sign-in gate after the login service failed"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.failSignIn(); });
    registry.add(QStringLiteral("initial"), QStringLiteral("Initial screen without a core: start the installation"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.reachInitialScreen(false); });
    registry.add(QStringLiteral("initial-ready"), QStringLiteral("Initial screen with a core: open the dashboard or uninstall"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.reachInitialScreen(true); });
    registry.add(QStringLiteral("initial-uninstalling"), QStringLiteral("Initial screen while the core is uninstalled"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> {
                     // Hold keeps the uninstall at its busy state, so the scene returns while it
                     // is still running.
                     co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::Hold);
                 });
    registry.add(QStringLiteral("initial-uninstalled"), QStringLiteral("Initial screen after the core was uninstalled"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> {
                     co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::RemoveCore);
                 });
    registry.add(QStringLiteral("initial-uninstall-error"), QStringLiteral("Initial screen when the core is still there after uninstalling"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> {
                     // KeepCore leaves the fixture in place, which is what brings up the error
                     // state.
                     co_return co_await uninstallFromReadyScreen(stage, UninstallOutcome::KeepCore);
                 });
    registry.add(QStringLiteral("tray-popup"), QStringLiteral("Tray popup over the initial screen"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> {
                     // The popup needs no core, so the fixture is left out.
                     const Result ready = co_await stage.reachInitialScreen(false);
                     if (!ready)
                         co_return ready;
                     co_return co_await stage.openTrayPopup();
                 });
}

} // namespace ScreenshotStartScenes
