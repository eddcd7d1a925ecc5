#pragma once

#include <QStringList>

// The Qt Quick modules the window imports before its first frame come as
// plugin libraries the engine's loader thread opens one after another, with
// nothing else to do meanwhile. Opened on a worker as the app starts, they
// are in memory by the time the loader asks for them.
class QmlPluginPreload
{
public:
    // The plugin files under `importsPath`, the system's Qt QML folder.
    static QStringList pluginFiles(const QString &importsPath);
    // Those of the modules only an opened chat's timeline imports. Their
    // plugins are optional: with the library opened ahead, the import
    // registers the module's types from it and sets up no plugin, which the
    // loader thread would do through the main thread, busy making the route's
    // views then.
    static QStringList openChatPluginFiles(const QString &importsPath);
    // Opens them on the global thread pool. Left out when an import path
    // of the environment may hold other copies of these modules.
    static void start();
    static void startForOpenChat();
};
