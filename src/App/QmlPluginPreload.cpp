#include "App/QmlPluginPreload.h"

#include <QLibraryInfo>
#include <QPluginLoader>
#include <QThreadPool>

#include <span>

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

// Imported by the chat timeline.
constexpr const char *openChatPluginPaths[] = {
    "Qt/labs/qmlmodels/liblabsmodelsplugin.so",
};

QStringList filesUnder(const QString &importsPath, std::span<const char *const> paths)
{
    QStringList files;
    for (const char *path : paths)
        files.append(importsPath + QLatin1Char('/') + QLatin1String(path));
    return files;
}

void startLoading(std::span<const char *const> paths)
{
    if (!qEnvironmentVariableIsEmpty("QML_IMPORT_PATH") || !qEnvironmentVariableIsEmpty("QML2_IMPORT_PATH"))
        return;
    const QStringList files = filesUnder(QLibraryInfo::path(QLibraryInfo::QmlImportsPath), paths);
    QThreadPool::globalInstance()->start([files] {
        // A loaded plugin stays loaded; the engine's own loader finds it so.
        // A file that is missing is looked for by the engine as before.
        for (const QString &file : files)
            QPluginLoader(file).load();
    });
}
} // namespace

QStringList QmlPluginPreload::pluginFiles(const QString &importsPath)
{
    return filesUnder(importsPath, pluginPaths);
}

QStringList QmlPluginPreload::openChatPluginFiles(const QString &importsPath)
{
    return filesUnder(importsPath, openChatPluginPaths);
}

void QmlPluginPreload::start()
{
    startLoading(pluginPaths);
}

void QmlPluginPreload::startForOpenChat()
{
    startLoading(openChatPluginPaths);
}
