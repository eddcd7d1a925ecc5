#include "App/AppLauncher.h"
#include "App/SingleAppInstance.h"
#include "Platform/HomeDirectory.h"

#include <QApplication>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    AppLauncher::prepareProcess();
    QApplication application(argc, argv);
    AppLauncher::describe(application);
    // The window's files compile while the home is claimed.
    AppLauncher launcher;
    // Before anything reads or writes the home: two windows on the same files
    // would overwrite each other's saves, so a second start hands over.
    SingleAppInstance instance(HomeDirectory::appDataDirectory());
    const std::expected<SingleAppInstance::Role, QString> role = instance.claim();
    if (!role) {
        std::fprintf(stderr, "%s\n", role.error().toLocal8Bit().constData());
        return 1;
    }
    if (*role == SingleAppInstance::Role::HandedOver)
        return 0;
    AppLauncher::Hooks hooks;
    hooks.windowMade = [&instance](QQuickWindow &window) { instance.showOnRequest(window); };
    return launcher.exec(hooks);
}
