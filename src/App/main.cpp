#include "App/AppDelegate.h"
#include "App/OrvaneInstallerApp.h"
#include "Features/Chat/Markdown/MarkdownPageScheme.h"
#include "Localization/LanguageManager.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtWebEngineQuick>

int main(int argc, char *argv[])
{
    MarkdownPageScheme::registerScheme();
    QtWebEngineQuick::initialize();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvath"));
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QApplication::setApplicationVersion(QStringLiteral(ZORVATH_VERSION));
    application.setProperty("buildNumber", QStringLiteral(ZORVATH_BUILD_NUMBER));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    LanguageManager::shared()->applyTranslator();
    OrvaneInstallerApp app;
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &app,
                     [&app] { app.appDelegate()->applicationWillTerminate(); });

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &application,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&app)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/App/Main.qml")));
    app.appDelegate()->applicationDidFinishLaunching();
    return QApplication::exec();
}
