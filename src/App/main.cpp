#include "App/AppDelegate.h"
#include "App/OrvaneInstallerApp.h"
#include "App/ScreenshotDirector.h"
#include "Features/Chat/Markdown/MarkdownPageScheme.h"
#include "Localization/LanguageManager.h"
#include "Platform/PrivateFiles.h"
#include "Platform/UnixSignalQuitter.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSettings>
#include <QtWebEngineQuick>

int main(int argc, char *argv[])
{
    MarkdownPageScheme::registerScheme();
    QtWebEngineQuick::initialize();
    QApplication application(argc, argv);
    // Logout and shutdown quit through the event loop, so pending saves are written.
    UnixSignalQuitter signalQuitter;
    QApplication::setApplicationName(QStringLiteral("Zorvath"));
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QApplication::setApplicationVersion(QStringLiteral(ZORVATH_VERSION));
    const auto settingsFile = PrivateFiles::prepareSettingsFile(QSettings().fileName());
    if (!settingsFile)
        qWarning().noquote() << settingsFile.error();
    else if (*settingsFile)
        qWarning().noquote() << "The settings file was a symbolic link; it is kept as" << **settingsFile;
    application.setProperty("buildNumber", QStringLiteral(ZORVATH_BUILD_NUMBER));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // Only scripts/screenshot.sh asks for this: render screens to PNG files and quit.
    const std::unique_ptr<ScreenshotDirector> screenshots = ScreenshotDirector::fromArguments(QCoreApplication::arguments());
    if (screenshots && screenshots->isFinished())
        return screenshots->exitCode();

    LanguageManager::shared()->applyTranslator();
    OrvaneInstallerApp app;
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &app,
                     [&app] { app.appDelegate()->applicationWillTerminate(); });

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &application,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    if (screenshots)
        screenshots->attach(&app, &engine);
    engine.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&app)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/App/Main.qml")));
    app.appDelegate()->applicationDidFinishLaunching();
    return QApplication::exec();
}
