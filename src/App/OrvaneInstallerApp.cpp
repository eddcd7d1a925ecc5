#include "App/OrvaneInstallerApp.h"

#include "App/AppDelegate.h"
#include "App/AppServices.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"
#include "Core/Update/AppUpdater.h"
#include "DesignSystem/Components/NextFrame.h"
#include "DesignSystem/State/ViewStateStore.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Localization/LanguageManager.h"

#include <QPointer>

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
    , m_membershipManager(new MembershipManager(m_services->dashboardViewModel()->presetManager(), this))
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
    m_services->dashboardViewModel()->setMembershipManager(m_membershipManager);
    m_services->dashboardViewModel()->setAuthManager(m_authManager);
    if (m_signInReadAhead)
        m_signInReadAhead = false;
    else
        m_authManager->checkOnLaunch();
    // Queued, so the window loading this content is shown by then.
    QMetaObject::invokeMethod(
        this,
        [this, content = QPointer<QObject>(content)] {
            NextFrame::afterShown(content, this, [this] { startBackgroundChecks(); });
        },
        Qt::QueuedConnection);
}

void OrvaneInstallerApp::startSignInRead()
{
    m_signInReadAhead = true;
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
