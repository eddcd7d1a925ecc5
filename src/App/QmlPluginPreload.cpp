#include "App/QmlPluginPreload.h"

#include <QLibraryInfo>
#include <QPluginLoader>
#include <QThreadPool>

namespace {
// Imported by Main.qml and the sign-in gate, directly or through other modules.
constexpr const char *pluginPaths[] = {
    "QtQml/WorkerScript/libworkerscriptplugin.so",
    "QtQuick/Templates/libqtquicktemplates2plugin.so",
    "QtQuick/Controls/Basic/libqtquickcontrols2basicstyleplugin.so",
    "QtQuick/Controls/impl/libqtquickcontrols2implplugin.so",
    "QtQuick/Controls/Basic/impl/libqtquickcontrols2basicstyleimplplugin.so",
    "QtQuick/Layouts/libqquicklayoutsplugin.so",
};
}

QStringList QmlPluginPreload::pluginFiles(const QString &importsPath)
{
    QStringList files;
    for (const char *path : pluginPaths)
        files.append(importsPath + QLatin1Char('/') + QLatin1String(path));
    return files;
}

void QmlPluginPreload::start()
{
    if (!qEnvironmentVariableIsEmpty("QML_IMPORT_PATH") || !qEnvironmentVariableIsEmpty("QML2_IMPORT_PATH"))
        return;
    const QStringList files = pluginFiles(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
    QThreadPool::globalInstance()->start([files] {
        // A loaded plugin stays loaded; the engine's own loader finds it so.
        // A file that is missing is looked for by the engine as before.
        for (const QString &file : files)
            QPluginLoader(file).load();
    });
}
