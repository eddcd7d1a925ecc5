#include "Platform/LazyModule.h"

#include "Platform/ProgramFolders.h"

#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace LazyModule {

QFunctionPointer resolve(const char *name, const char *symbol)
{
    static QMutex mutex;
    // Loaded libraries stay loaded until the process ends.
    static QHash<QByteArray, QLibrary *> libraries;
    QMutexLocker lock(&mutex);
    QLibrary *&library = libraries[QByteArray(name)];
    if (!library) {
        library = new QLibrary(ProgramFolders::moduleFilePath(QStringLiteral("lib%1.so").arg(QLatin1String(name))));
        if (!library->load())
            qWarning().noquote() << "Could not load" << library->fileName() << ":" << library->errorString();
    }
    const QFunctionPointer function = library->isLoaded() ? library->resolve(symbol) : nullptr;
    if (library->isLoaded() && !function)
        qWarning().noquote() << "No" << symbol << "in" << library->fileName();
    return function;
}

} // namespace LazyModule
