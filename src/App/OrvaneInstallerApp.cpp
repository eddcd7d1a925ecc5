#include "App/OrvaneInstallerApp.h"

#include "App/AppDelegate.h"
#include "App/AppServices.h"
#include "App/MainContentRouter.h"
#include "App/StartupCoreCheck.h"
#include "Core/Auth/AccountManagers.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"
#include "Core/Update/AppUpdater.h"
#include "DesignSystem/Components/NextFrame.h"
#include "DesignSystem/State/ViewStateStore.h"
#include "Localization/LanguageManager.h"

#include <QPointer>

#include <memory>

namespace {
QCoro::Task<void> checkLatestVersionOnce(QPointer<AppUpdater> updater)
{
    if (!updater || updater->hasCheckedLatestVersionThisLaunch)
        co_return;
    updater->hasCheckedLatestVersionThisLaunch = true;
    co_await updater->checkLatestVersion(false);
}
}

OrvaneInstallerApp::OrvaneInstallerApp(QObject *parent)
    : QObject(parent)
    , m_appDelegate(new AppDelegate(this))
    , m_services(new AppServices(this))
    , m_appUpdater(new AppUpdater(this))
    , m_languageManager(LanguageManager::shared())
    , m_authManager(new AuthManager(this))
    , m_membershipManager(new MembershipManager(m_services->dashboardWindow().presets, this))
    , m_viewState(new ViewStateStore(this))
{
    // Set up once: the membership manager keeps every subscription it is given.
    m_membershipManager->setup(m_authManager);
}

OrvaneInstallerApp::~OrvaneInstallerApp() = default;

void OrvaneInstallerApp::appearanceAction(QObject *content)
{
    m_appDelegate->setOrvaneService(m_services->orvaneService());
    m_appDelegate->setAppUpdater(m_appUpdater);
    m_appDelegate->setAuthManager(m_authManager);
    m_appDelegate->setMembershipManager(m_membershipManager);
    m_services->dashboardWindow().accounts->setMembership(m_membershipManager);
    m_services->dashboardWindow().accounts->setAuth(m_authManager);
    if (m_signInReadAhead)
        m_signInReadAhead = false;
    else
        m_authManager->checkOnLaunch();
    // Queued, so the window loading this content is shown by then.
    QMetaObject::invokeMethod(
        this,
        [this, content = QPointer<QObject>(content)] {
            NextFrame::afterSettled(content, this, MainContentRouter::settledScreenTest(content),
                                    [this] { startBackgroundChecks(); });
        },
        Qt::QueuedConnection);
}

void OrvaneInstallerApp::startSignInRead()
{
    m_signInReadAhead = true;
    // Found signed in, the route's core check starts at once: with the core in
    // place and no gateway it has ended by the time the window is made, so the
    // first frame shows the route; what it must await runs meanwhile.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_authManager, &AuthManager::stateChanged, this, [this, connection] {
        if (m_authManager->state().kind() == AuthState::Kind::Checking)
            return;
        disconnect(*connection);
        if (m_authManager->isLoggedIn())
            m_services->startupCoreCheck()->start();
    });
    m_authManager->checkOnLaunch();
}

void OrvaneInstallerApp::startBackgroundChecks()
{
    checkLatestVersionOnce(m_appUpdater);
    if (!m_didStartBundledCoreCheck) {
        m_didStartBundledCoreCheck = true;
        m_services->ensureBundledCoreForInstalledOrvane();
    }
}
