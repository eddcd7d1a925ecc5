#include "App/MainContentRouter.h"

#include "App/AppServices.h"
#include "App/LeftPageTrimmer.h"
#include "App/QmlPluginPreload.h"
#include "App/SignedInStartFiles.h"
#include "App/StartupCoreCheck.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Install/SystemEnvironment.h"
#include "DesignSystem/Components/NextFrame.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Installation/InstallationState.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <QCoro/QCoroFuture>

MainContentRouter::MainContentRouter(QObject *parent)
    : QObject(parent)
{
}

AppServices *MainContentRouter::services() const { return m_services; }

AuthManager *MainContentRouter::authManager() const { return m_authManager; }

void MainContentRouter::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    emit servicesChanged();
}

void MainContentRouter::setAuthManager(AuthManager *authManager)
{
    if (m_authManager == authManager)
        return;
    if (m_authManager)
        disconnect(m_authManager, nullptr, this, nullptr);
    m_authManager = authManager;
    if (m_authManager) {
        connect(m_authManager, &AuthManager::stateChanged, this, &MainContentRouter::followAuthState);
        followAuthState();
    }
    emit authManagerChanged();
}

void MainContentRouter::followAuthState()
{
    setSignedIn(m_authManager && m_authManager->isLoggedIn());
}

void MainContentRouter::setSignedIn(bool signedIn)
{
    if (!m_hasSignedInValue) {
        m_hasSignedInValue = true;
        if (m_isSignedIn != signedIn) {
            m_isSignedIn = signedIn;
            emit isSignedInChanged();
        }
        preloadDashboard();
        return;
    }
    if (m_isSignedIn == signedIn)
        return;
    m_isSignedIn = signedIn;
    emit isSignedInChanged();
    setViewMode(Checking);
    if (signedIn) {
        preloadDashboard();
        ++m_startupRouteToken;
        emit startupRouteTokenChanged();
        if (m_started)
            runRouteTask();
    }
}

void MainContentRouter::start()
{
    if (m_started)
        return;
    m_started = true;
    runRouteTask();
    // Announced after the first run, so a route that run sets at once is
    // the first one a view sees.
    emit isStartedChanged();
}

void MainContentRouter::startAfterCreation()
{
    QMetaObject::invokeMethod(this, &MainContentRouter::start, Qt::QueuedConnection);
}

// Signed in, the dashboard is the likely route: its files compile on the
// engine's loader thread while the rest of the window is made and the
// start-up check runs. The app makes its window from a component, so the
// engine's URL interceptors, which that thread reads, no longer change.
void MainContentRouter::preloadDashboard()
{
    if (!m_isSignedIn || m_preloadedDashboard)
        return;
    if (QQmlEngine *engine = qmlEngine(this)) {
        m_preloadedDashboard = true;
        SignedInStartFiles::preloadRoute(*engine, this);
        preloadFirstChatOnceKnown(*engine);
    }
}

// The dashboard opens the newest chat with messages, or an empty one: only
// that chat's files compile ahead, and the timeline's model module opens
// ahead only for a home whose index holds such a chat, and without services
// to ask, as for any home. The index is read on a worker, which tells as soon
// as an index file lists such a chat, before it lists the chat files; that is
// awaited in the loop that runs while the window's files load.
QCoro::Task<void> MainContentRouter::preloadFirstChatOnceKnown(QQmlEngine &engine)
{
    QPointer<MainContentRouter> self(this);
    QPointer<QQmlEngine> alive(&engine);
    QPointer<ChatSessionStore> store = m_services ? m_services->dashboardWindow().sessions->store() : nullptr;
    bool withMessages = true;
    if (store) {
        const QFuture<bool> chatShows = store->firstReadHoldsChatWithMessages();
        withMessages = co_await chatShows;
        if (!self || !alive)
            co_return;
    }
    if (withMessages)
        QmlPluginPreload::startForOpenChat();
    m_firstChatHasMessages = withMessages;
    preloadFirstChatOnceRouteCompiled();
}

// Made with the first dashboard route; it lives as long as this router.
void MainContentRouter::startTrimmingLeftPages()
{
    QQmlEngine *engine = qmlEngine(this);
    if (m_leftPageTrimmer || !engine)
        return;
    m_leftPageTrimmer = new LeftPageTrimmer(*engine, *m_services->dashboardViewModel(), this);
}

void MainContentRouter::login()
{
    if (m_authManager)
        m_authManager->login();
}

void MainContentRouter::retryLogin()
{
    if (m_authManager)
        m_authManager->retry();
}

void MainContentRouter::reopenLogin()
{
    login();
}

void MainContentRouter::runRouteTask()
{
    determineInitialView(m_startupRouteToken);
}

MainContentRouter::Probes MainContentRouter::probesFromServices() const
{
    if (m_probes)
        return *m_probes;
    QPointer<AppServices> services = m_services;
    Probes probes;
    probes.detectNode = [services]() -> QCoro::Task<void> {
        if (services)
            co_await services->systemEnvironment()->detectNode();
    };
    probes.checkCore = [services]() -> QCoro::Task<bool> {
        co_return services && co_await services->checkInstalledCore();
    };
    if (services)
        probes.startupCheck = services->startupCoreCheck();
    return probes;
}

// The route rests on the core alone. The dashboard does not show the
// probe's state, so there the Node.js probe waits until its screen is drawn;
// the initial screen shows a spinner while any probe runs, so it comes only
// after the Node.js probe, or it would show its answer and then the spinner.
QCoro::Task<void> MainContentRouter::determineInitialView(int token)
{
    QPointer<MainContentRouter> self(this);
    const auto current = [&self, token] { return self && self->m_startupRouteToken == token && self->m_isSignedIn; };
    if (!m_isSignedIn)
        co_return;
    const Probes probes = probesFromServices();
    if (!probes.checkCore)
        co_return;
    const bool shared = probes.startupCheck && probes.startupCheck->claimForRoute();
    const bool foundCore = shared ? co_await probes.startupCheck->result() : co_await probes.checkCore();
    if (!current())
        co_return;
    if (!foundCore) {
        co_await probes.detectNode();
        if (current())
            setViewMode(Initial);
        co_return;
    }
    setViewMode(Dashboard);
    // Declared in a view, the router has that view as its parent.
    NextFrame::afterShown(parent(), this, [detectNode = probes.detectNode] { detectNode(); });
}

namespace {
const MainContentRouter *routerIn(const QObject *view)
{
    if (!view)
        return nullptr;
    if (const auto *router = view->findChild<MainContentRouter *>())
        return router;
    // The objects a window declares are children of the window, not of its
    // content item.
    const auto *item = qobject_cast<const QQuickItem *>(view);
    return item && item->window() ? item->window()->findChild<MainContentRouter *>() : nullptr;
}
} // namespace

std::function<bool()> MainContentRouter::settledScreenTest(const QObject *view)
{
    QPointer<const MainContentRouter> router(routerIn(view));
    if (!router)
        return [] { return true; };
    return [router] { return !router || router->showsSettledScreen(); };
}

bool MainContentRouter::showsSettledScreen() const
{
    if (m_isSignedIn)
        return m_viewMode != Checking && (m_viewMode != Dashboard || sidebarListsChats());
    return m_authManager && m_authManager->state().kind() != AuthState::Kind::Checking;
}

// Until the chat index is read and the open chats restored, the dashboard
// draws its sidebar without the chats or the line that there are none; the
// work that waits for the settled frame would run before the frame that
// shows them.
bool MainContentRouter::sidebarListsChats() const
{
    const ChatSessionNavigator *sessions = m_services ? m_services->dashboardWindow().sessions : nullptr;
    return !sessions || sessions->sessionsRestored();
}

void MainContentRouter::setViewMode(ViewMode mode)
{
    if (m_viewMode == mode)
        return;
    prepareRoute(mode);
    m_viewMode = mode;
    emit viewModeChanged();
}

void MainContentRouter::prepareRoute(ViewMode mode)
{
    if (!m_services)
        return;
    if (mode == Installation) {
        m_services->installationState()->goToStep(InstallationStep::Welcome);
    } else if (mode == Dashboard) {
        m_services->settingsManager()->loadFromFile();
        m_services->dashboardPages()->settingsForm()->syncEditedFieldsFromSettings();
        // While the loader thread still compiles the dashboard's files.
        m_services->dashboardViewModel()->windowWillAppear();
        startTrimmingLeftPages();
        awaitDashboardFiles();
    }
}

// The route's loader would wait for them next. Waited for here, the chat's
// files are queued only once they are in: queued beside them, they held the
// route's last steps on the loader thread up, where now they compile while
// the route is made.
void MainContentRouter::awaitDashboardFiles()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine || m_dashboardFilesCompiled)
        return;
    const QQmlComponent route(engine, SignedInStartFiles::route(), QQmlComponent::PreferSynchronous);
    m_dashboardFilesCompiled = true;
    preloadFirstChatOnceRouteCompiled();
}

// Called once each by the two it waits for, the route's files and the
// index's answer, so whichever comes last queues the chat's files, once.
void MainContentRouter::preloadFirstChatOnceRouteCompiled()
{
    QQmlEngine *engine = qmlEngine(this);
    if (engine && m_dashboardFilesCompiled && m_firstChatHasMessages)
        SignedInStartFiles::preloadChat(*engine, this, *m_firstChatHasMessages);
}
