#include "App/AppLauncher.h"

#include "App/AppDelegate.h"
#include "App/AppServices.h"
#include "App/MainContentRouter.h"
#include "App/OrvaneInstallerApp.h"
#include "App/QmlPluginPreload.h"
#include "App/SignedInStartFiles.h"
#include "App/StartupFrameLog.h"
#include "App/WindowPlacement.h"
#include "Core/Auth/AuthManager.h"
#include "DesignSystem/Accessibility/AccessibleQuickItem.h"
#include "DesignSystem/Components/NextFrame.h"
#include "DesignSystem/Components/WindowFirstFrame.h"
#include "DesignSystem/Icons/FirstFrameSymbols.h"
#include "DesignSystem/Tokens/Units.h"
#include "Features/CatalogKit/Views/CatalogIconImageProvider.h"
#include "Features/Channels/ViewModels/ChannelsPageViewModel.h"
#include "Features/Channels/ViewModels/WeixinQrImageProvider.h"
#include "Features/Chat/State/ChatActivityAssertion.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Chat/Views/VideoThumbnailProvider.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/FileEditor/Preview/HtmlPreviewScheme.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Localization/I18n.h"
#include "Localization/I18nResourceCache.h"
#include "Localization/LanguageManager.h"
#include "Platform/LogindSleepInhibitor.h"
#include "Platform/PrivateFiles.h"
#include "Platform/ThreadArenas.h"
#include "Platform/UnixSignalQuitter.h"
#include "Platform/UserDataMigration.h"
#include "Platform/WebProfiles.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTextLayout>
#include <QThreadPool>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace {
// The system's font list takes about a tenth of the start on the main thread
// when the first text is laid out; read on a worker, it is ready by then. So
// are the default family's fallbacks, which the first text of each size and
// weight looks up. The font database guards itself with a lock, so either
// thread may read it first; the loader thread waits on that lock too, as the
// style's theme it registers asks for fonts, so the read starts before the
// engine does.
void startReadingFonts()
{
    QThreadPool::globalInstance()->start([] {
        QFontDatabase::families();
        QFontMetricsF(QGuiApplication::font()).height();
    });
}

// Each size and weight of text the first dashboard frame draws sets up its
// own font engine on the thread that lays it out (the engines are cached per
// thread, and each setup matches its pattern in fontconfig), about a tenth of
// the main thread's work before that frame, and each engine's first shaped
// text loads its font's shaping tables. Done while the main thread waits for
// the loader thread, both are found ready when the views are made. The
// sign-in frame draws few of them, so a start found signed out does not.
// One face a turn of the event loop, from the next turn on: the loader
// thread's calls into the main thread (each imported QML plugin sets up the
// engine there) are answered in between, not after all of them.
struct FontFace
{
    int pixelSize;
    QFont::Weight weight;
};

void loadFontEngine(const FontFace &face)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(face.pixelSize);
    font.setWeight(face.weight);
    QTextLayout layout(QStringLiteral("Ag"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

void loadFontEngines(QObject *context, QList<FontFace> faces)
{
    if (faces.isEmpty())
        return;
    QMetaObject::invokeMethod(
        context,
        [context, faces = std::move(faces)]() mutable {
            loadFontEngine(faces.takeFirst());
            loadFontEngines(context, std::move(faces));
        },
        Qt::QueuedConnection);
}

void loadFirstFrameFontEngines(QObject *context)
{
    const Units type;
    loadFontEngines(context, {{type.fontCaption - 1, QFont::Normal}, {type.fontCaption, QFont::Normal},
                     {type.fontSmall, QFont::Normal},       {type.fontSmall, QFont::Medium},
                     {type.fontBodyLarge, QFont::Normal},   {type.fontBodyLarge, QFont::DemiBold},
                     {type.fontHeadline, QFont::DemiBold},  {type.fontLargeTitle, QFont::Normal}});
}

// Runs `signedIn` once the sign-in read has ended, if it found the user
// signed in; at once when it has ended already.
void whenFoundSignedIn(AuthManager *authManager, std::function<void()> signedIn)
{
    const auto runIfSignedIn = [authManager, signedIn = std::move(signedIn)] {
        if (authManager->isLoggedIn())
            signedIn();
    };
    if (authManager->state().kind() != AuthState::Kind::Checking) {
        runIfSignedIn();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(authManager, &AuthManager::stateChanged, authManager,
                                   [authManager, connection, runIfSignedIn] {
                                       if (authManager->state().kind() == AuthState::Kind::Checking)
                                           return;
                                       QObject::disconnect(*connection);
                                       runIfSignedIn();
                                   });
}

// The sidebar's chat rows draw their titles in the body size, the open
// chat's in medium, which a first frame with no chats draws nowhere: their
// engines are set up once the chat index is found to list a chat, which is
// usually while the window's files load, rather than with the first rows.
void loadChatRowFontEnginesOnceChatsListed(AuthManager *authManager, ChatSessionStore *store)
{
    QObject::connect(
        store, &ChatSessionStore::chatsListed, authManager,
        [authManager] {
            whenFoundSignedIn(authManager, [authManager] {
                const Units type;
                loadFontEngines(authManager, {{type.fontBody, QFont::Normal}, {type.fontBody, QFont::Medium}});
            });
        },
        Qt::SingleShotConnection);
}

void loadFirstFrameFontEnginesOnceSignedIn(AuthManager *authManager)
{
    whenFoundSignedIn(authManager, [authManager] { loadFirstFrameFontEngines(authManager); });
}

QString firstFrameSymbolsVersion()
{
    return QStringLiteral(ZORVATH_VERSION "+" ZORVATH_BUILD_NUMBER);
}

// Drawing the first frame's symbols took the main thread about 4 ms on the
// frame's path. The drawings the last start's first frame asked for are
// drawn on a worker while the main thread waits for the window's files, and
// this start's are recorded for the next.
void startWarmingFirstFrameSymbols()
{
    SymbolImageCache::shared().startRecording(FirstFrameSymbols::maxDrawings);
    QThreadPool::globalInstance()->start([path = FirstFrameSymbols::filePath()] {
        FirstFrameSymbols::warm(path, firstFrameSymbolsVersion(), SymbolImageCache::shared());
    });
}

// A cache that cannot be written only makes the next start draw its symbols
// on the frame's path.
void recordFirstFrameSymbolsOnceSettled(QQuickWindow *window, std::function<bool()> isSettled)
{
    NextFrame::afterSettled(window->contentItem(), window, std::move(isSettled), [] {
        QThreadPool::globalInstance()->start(
            [path = FirstFrameSymbols::filePath(), drawings = SymbolImageCache::shared().takeRecording()] {
                // A window that starts hidden draws nothing; the last record stays.
                if (drawings.isEmpty())
                    return;
                if (const auto written = FirstFrameSymbols::write(path, firstFrameSymbolsVersion(), drawings);
                    !written)
                    qInfo().noquote() << "The first frame's symbols were not kept:" << written.error();
            });
    });
}

// The string tables are read at the first text the services look up, on the
// main thread; read on a worker meanwhile, they are ready by then.
void startReadingStringTables()
{
    const QStringList locales = I18n::localeCandidates(I18n::currentLocaleIdentifier());
    QThreadPool::globalInstance()->start(
        [locales] { I18nResourceCache::shared().readAhead(locales, I18n::namespaces()); });
}
}

void AppLauncher::prepareProcess()
{
    ThreadArenas::growInLargeSteps();
    // Qt Multimedia decodes through FFmpeg, whose libraries come with it;
    // its GStreamer backend would need plugins the system may lack.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    MarkdownPageScheme::registerScheme();
    HtmlPreviewScheme::registerScheme();
    // The web engine itself loads with the first web view.
    WebProfiles::prepareProcess();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
}

void AppLauncher::describe(QApplication &application)
{
    QApplication::setApplicationName(QStringLiteral("Zorvath"));
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QApplication::setApplicationVersion(QStringLiteral(ZORVATH_VERSION));
    const auto settingsFile = PrivateFiles::prepareSettingsFile(QSettings().fileName());
    if (!settingsFile)
        qWarning().noquote() << settingsFile.error();
    else if (*settingsFile)
        qWarning().noquote() << "The settings file was a symbolic link; it is kept as" << **settingsFile;
    application.setProperty("buildNumber", QStringLiteral(ZORVATH_BUILD_NUMBER));
    // The desktop entry's name: the Wayland app id, and what notifications name.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZORVATH_APP_ID));
    UserDataMigration::moveLegacyFolders();
    // What QQuickStyle::setStyle would set, without linking the controls
    // library: the plugins of the first screen load it on a worker instead
    // of the loader before main.
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
}

std::optional<int> AppLauncher::runUntilLoaded(QQmlComponent &component)
{
    constexpr int filesLoaded = std::numeric_limits<int>::min();
    if (!component.isLoading())
        return std::nullopt;
    QEventLoop loop;
    QObject::connect(&component, &QQmlComponent::statusChanged, &loop, [&loop] { loop.exit(filesLoaded); });
    const int code = loop.exec();
    return code == filesLoaded ? std::nullopt : std::optional<int>(code);
}

AppLauncher::AppLauncher()
{
    startReadingFonts();
    AccessibleQuickItem::installFactory();
    QmlPluginPreload::start();
    // The window's files and the modules they import load on the engine's
    // loader thread while the app is built; the window is made from them in
    // exec(). Loading needs no translation, the texts read later do.
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    const QUrl mainWindow(QStringLiteral("qrc:/qt/qml/Zorvath/App/Main.qml"));
    m_windowComponent = std::make_unique<QQmlComponent>(m_engine.get(), mainWindow, QQmlComponent::Asynchronous);
}

AppLauncher::~AppLauncher() = default;

int AppLauncher::exec(const Hooks &hooks)
{
    // Logout and shutdown quit through the event loop, so pending saves are written.
    UnixSignalQuitter signalQuitter;
    startReadingStringTables();
    startWarmingFirstFrameSymbols();
    QQmlEngine &engine = *m_engine;
    QQmlComponent &windowComponent = *m_windowComponent;
    LanguageManager::shared()->applyTranslator();
    // The windows outside the rebuilt content (the updater's) read their
    // translated texts again under a new language.
    QObject::connect(LanguageManager::shared(), &LanguageManager::selectedLanguageChanged, &engine,
                     &QQmlEngine::retranslate);
    OrvaneInstallerApp app;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &app,
                     [&app] { app.appDelegate()->applicationWillTerminate(); });
    QObject::connect(&engine, &QQmlEngine::quit, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&engine, &QQmlEngine::exit, qApp, &QCoreApplication::exit, Qt::QueuedConnection);
    // The machine stays awake while a reply streams, not after the app quits.
    LogindSleepInhibitor sleepInhibitor;
    ChatActivityAssertion keepAwake(app.services()->dashboardWindow().chat->taskState(), sleepInhibitor);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &keepAwake, &ChatActivityAssertion::release);

    CatalogIconImageProvider::install(engine);
    VideoThumbnailProvider::install(engine);
    WeixinQrImageProvider::install(engine, app.services()->dashboardPages()->channelsPage()->weixin());
    if (hooks.beforeWindow)
        hooks.beforeWindow(app, engine);
    loadFirstFrameFontEnginesOnceSignedIn(app.authManager());
    loadChatRowFontEnginesOnceChatsListed(app.authManager(), app.services()->dashboardWindow().sessions->store());
    app.startSignInRead();
    // The route's core check may end while the window's files load; the
    // first frame then shows its route instead of the check.
    if (const std::optional<int> quitCode = runUntilLoaded(windowComponent))
        return *quitCode;
    // Found signed in by now, the dashboard's files start compiling while the
    // window is made rather than once its router is; the router's own
    // request then finds them queued.
    if (app.authManager()->isLoggedIn())
        SignedInStartFiles::preloadRoute(engine, &app);
    // Made from its component rather than loaded by an application engine,
    // whose first load adds a file selector: it would look in the resources
    // for a "+name" variant of every file loaded later, and it changes the
    // engine's URL interceptors, which the loader thread reads while it
    // compiles the files the window queues as it is made.
    // The size and place the window was left at, from its first frame on.
    QVariantMap windowProperties = WindowPlacement::initialWindowProperties();
    windowProperties.insert(QStringLiteral("app"), QVariant::fromValue(&app));
    std::unique_ptr<QObject> windowObject(windowComponent.createWithInitialProperties(windowProperties));
    auto *window = qobject_cast<QQuickWindow *>(windowObject.get());
    if (!window) {
        qWarning().noquote() << "The main window could not be made:" << windowComponent.errorString();
        return 1;
    }
    new WindowPlacement(window);
    WindowFirstFrame::watch(window);
    StartupFrameLog::watch(window);
    if (hooks.windowMade)
        hooks.windowMade(*window);
    const std::function<bool()> isSettled = MainContentRouter::settledScreenTest(window->contentItem());
    recordFirstFrameSymbolsOnceSettled(window, isSettled);
    app.appDelegate()->applicationDidFinishLaunching(window->contentItem(), isSettled);
    const int exitCode = QApplication::exec();
    // The window and its views go before the engine and the app they show.
    windowObject.reset();
    m_windowComponent.reset();
    m_engine.reset();
    return exitCode;
}
