/*
 * Loads shared libraries on first use and looks up functions in them. resolve() names a file in
 * the app's own folder and require() a system library; both go through resolveIn(), which keeps
 * one QLibrary for each file name behind a mutex. On failure resolve() hands back null, while
 * require() ends the process.
 */
#include "Platform/LazyModule.h"

#include "Platform/ProgramFolders.h"

#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace LazyModule {

namespace {

QFunctionPointer resolveIn(const QString &fileName, const char *symbol)
{
    static QMutex mutex;
    // Loaded libraries stay loaded until the process ends.
    static QHash<QString, QLibrary *> libraries;
    QMutexLocker lock(&mutex);
    QLibrary *&library = libraries[fileName];
    // A new entry starts as null, so loading is tried once per name. A library that failed stays
    // in the table, and later calls return null without another try or warning.
    if (!library) {
        library = new QLibrary(fileName);
        if (!library->load())
            qWarning().noquote() << "Could not load" << library->fileName() << ":" << library->errorString();
    }
    const QFunctionPointer function = library->isLoaded() ? library->resolve(symbol) : nullptr;
    if (library->isLoaded() && !function)
        qWarning().noquote() << "No" << symbol << "in" << library->fileName();
    return function;
}

} // namespace

QFunctionPointer resolve(const char *name, const char *symbol)
{
    return resolveIn(ProgramFolders::moduleFilePath(QStringLiteral("lib%1.so").arg(QLatin1String(name))), symbol);
}

QFunctionPointer require(const char *soname, const char *symbol)
{
    const QFunctionPointer function = resolveIn(QLatin1String(soname), symbol);
    if (!function)
        qFatal("The library %s or its function %s is missing; reinstall the app's packages.", soname, symbol);
    return function;
}

} // namespace LazyModule
