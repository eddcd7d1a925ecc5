#pragma once

#include <QString>
#include <QStringList>

// The engine's loader thread registers the types of each QML module at the
// module's first import, and that was about two fifths of its work before
// the first frame, all of it on the start's critical path. A worker
// registers the first frames' modules from the start instead, in the order
// the loader imports them, and swaps each module's registration for one that
// does nothing, so the import finds the types there and registers none twice.
//
// Qt calls a module's registration holding its type registration lock, and
// the worker holds the same lock from its check to its swap, so the loader
// either finds a module done or does it itself, as before.
//
// A module registered ahead must first be imported without a version: a
// versioned first import finds the module's namespace in use and fails.
class QmlTypeRegistrationAhead
{
public:
    // Registers the types of `uri` unless they are registered already or Qt
    // holds no registration for it (its library not loaded, a Qt without the
    // module); true when this call registered them.
    static bool registerModule(const QString &uri);
    // The URIs registered ahead and the plugins that bring their libraries,
    // in the order the loader imports them.
    static QStringList moduleUris();
    static QStringList pluginFiles(const QString &importsPath);
    // Whether this process may register ahead: not when an import path of
    // the environment may hold other copies of the modules, nor under a Qt
    // other than the one the program was built with.
    static bool applies();
    // Registers the first frames' modules on the global thread pool.
    static void start();
};
