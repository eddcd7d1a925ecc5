#include "App/MainContentRouter.h"

#include "App/AppServices.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Install/SystemEnvironment.h"
#include "DesignSystem/Components/NextFrame.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Installation/InstallationState.h"
#include "Shared/Models/AppSettingsManager.h"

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
        return;
    }
    if (m_isSignedIn == signedIn)
        return;
    m_isSignedIn = signedIn;
    emit isSignedInChanged();
    setViewMode(Checking);
    if (signedIn) {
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
    probes.detectOrvane = [services]() -> QCoro::Task<void> {
        if (services)
            co_await services->systemEnvironment()->detectOrvane();
    };
    probes.hasOrvane = [services] { return services && services->systemEnvironment()->hasOrvane(); };
    probes.ensureOrvaneCoreIsCurrent = [services]() -> QCoro::Task<void> {
        if (services)
            co_await services->ensureOrvaneCoreIsCurrent();
    };
    return probes;
}

// The route rests on the core alone, so the Node.js probe runs once the
// route is set and its screen drawn.
QCoro::Task<void> MainContentRouter::determineInitialView(int token)
{
    QPointer<MainContentRouter> self(this);
    const auto current = [&self, token] { return self && self->m_startupRouteToken == token && self->m_isSignedIn; };
    if (!m_isSignedIn)
        co_return;
    const Probes probes = probesFromServices();
    if (!probes.detectOrvane)
        co_return;
    co_await probes.detectOrvane();
    if (!current())
        co_return;
    if (probes.hasOrvane()) {
        co_await probes.ensureOrvaneCoreIsCurrent();
        if (!current())
            co_return;
        co_await probes.detectOrvane();
        if (!current())
            co_return;
        setViewMode(Dashboard);
    } else {
        setViewMode(Initial);
    }
    // Declared in a view, the router has that view as its parent.
    NextFrame::then(parent(), this, [detectNode = probes.detectNode] { detectNode(); });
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
    }
}
