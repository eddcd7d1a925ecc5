#include "App/QmlTypeRegistrationAhead.h"

#include <QLibraryInfo>
#include <QMutexLocker>
#include <QPluginLoader>
#include <QThreadPool>
#include <QtQml/private/qqmlmetatype_p.h>

namespace {
struct AheadModule
{
    const char *uri;
    // The plugin, under Qt's QML folder, whose loading brings the module's
    // registration; none for modules of libraries the program links.
    const char *plugin;
};

// The sign-in frame's modules, then the dashboard's, as the loader imports
// them. Not QtQml and its Models and WorkerScript: the qmldirs of Qt Quick and
// QtQml import them with a version.
constexpr AheadModule aheadModules[] = {
    {"QtQuick", nullptr},
    {"QtQuick.Controls.Basic", "QtQuick/Controls/Basic/libqtquickcontrols2basicstyleplugin.so"},
    {"QtQuick.Templates", "QtQuick/Templates/libqtquicktemplates2plugin.so"},
    {"Zorvath.App", nullptr},
    {"Zorvath.Core.Update", nullptr},
    {"Zorvath.DesignSystem", nullptr},
    {"Zorvath.Localization", nullptr},
    {"Zorvath.Core.Auth", nullptr},
    {"QtQuick.Controls.impl", "QtQuick/Controls/impl/libqtquickcontrols2implplugin.so"},
    {"Zorvath.Features.Dashboard", nullptr},
    {"QtQuick.Layouts", "QtQuick/Layouts/libqquicklayoutsplugin.so"},
    {"Zorvath.Features.Agents", nullptr},
    {"Zorvath.Features.Markdown", nullptr},
    {"Zorvath.Features.Workspace", nullptr},
    {"Zorvath.Features.Settings", nullptr},
    {"Zorvath.Pages", nullptr},
    {"QtQuick.Controls.Basic.impl", "QtQuick/Controls/Basic/impl/libqtquickcontrols2basicstyleimplplugin.so"},
    {"Zorvath.Features.Sessions", nullptr},
    {"Zorvath.Core.Command", nullptr},
    {"Zorvath.Features.Chat", nullptr},
    {"Zorvath.Features.Chat.Terminal", nullptr},
};

void registeredAhead() {}

QString pluginFile(const QString &importsPath, const char *plugin)
{
    return importsPath + QLatin1Char('/') + QLatin1String(plugin);
}
}

bool QmlTypeRegistrationAhead::registerModule(const QString &uri)
{
    // Held across the check and the swap: the loader's import takes the same
    // lock before it calls a module's registration.
    const QMutexLocker lock(QQmlMetaType::typeRegistrationLock());
    if (QQmlMetaType::latestModuleVersion(uri).isValid())
        return false;
    if (!QQmlMetaType::qmlRegisterModuleTypes(uri))
        return false;
    QQmlMetaType::qmlRemoveModuleRegistration(uri);
    QQmlMetaType::qmlInsertModuleRegistration(uri, registeredAhead);
    return true;
}

QStringList QmlTypeRegistrationAhead::moduleUris()
{
    QStringList uris;
    for (const AheadModule &module : aheadModules)
        uris.append(QLatin1String(module.uri));
    return uris;
}

QStringList QmlTypeRegistrationAhead::pluginFiles(const QString &importsPath)
{
    QStringList files;
    for (const AheadModule &module : aheadModules) {
        if (module.plugin)
            files.append(pluginFile(importsPath, module.plugin));
    }
    return files;
}

bool QmlTypeRegistrationAhead::applies()
{
    return qEnvironmentVariableIsEmpty("QML_IMPORT_PATH") && qEnvironmentVariableIsEmpty("QML2_IMPORT_PATH")
           && qstrcmp(qVersion(), QT_VERSION_STR) == 0;
}

void QmlTypeRegistrationAhead::start()
{
    if (!applies())
        return;
    QThreadPool::globalInstance()->start([importsPath = QLibraryInfo::path(QLibraryInfo::QmlImportsPath)] {
        for (const AheadModule &module : aheadModules) {
            // Outside the lock: a library's start-up adds its registration under it.
            if (module.plugin)
                QPluginLoader(pluginFile(importsPath, module.plugin)).load();
            registerModule(QLatin1String(module.uri));
        }
    });
}
