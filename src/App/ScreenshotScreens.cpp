#include "App/ScreenshotScreens.h"

using Result = ScreenshotStage::Result;
using UninstallOutcome = ScreenshotStage::UninstallOutcome;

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
        {QStringLiteral("components"), QStringLiteral("Design-system components on one sheet"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showComponentSheet(); }},
        {QStringLiteral("chat-bubbles"),
         QStringLiteral("Chat bubbles: user and assistant, attachments, media, work status, activity rows, file chips"),
         [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showChatBubbleSheet(); }},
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
