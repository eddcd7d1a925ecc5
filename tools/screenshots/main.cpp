#include "ScreenshotDirector.h"

#include "App/AppLauncher.h"

#include <QApplication>

// The app's own start-up, with the director attached before the window loads.
int main(int argc, char *argv[])
{
    AppLauncher::prepareProcess();
    QApplication application(argc, argv);
    AppLauncher::describe(application);
    // Picks the language, so it runs before the app installs its translator.
    const std::unique_ptr<ScreenshotDirector> director = ScreenshotDirector::fromArguments(QCoreApplication::arguments());
    if (director->isFinished())
        return director->exitCode();
    AppLauncher::Hooks hooks;
    hooks.beforeWindow = [&director](OrvaneInstallerApp &app, QQmlEngine &engine) { director->attach(&app, &engine); };
    hooks.windowMade = [&director](QQuickWindow &window) { director->start(&window); };
    return AppLauncher().exec(hooks);
}
