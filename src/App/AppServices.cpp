#include "App/AppServices.h"

#include "App/AppEnvironmentProbe.h"
#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Update/OrvaneCoreUpgradeCoordinator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Installation/InstallationState.h"
#include "Features/Installation/InstallationViewModel.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QPointer>

AppServices::AppServices(QObject *parent)
    : QObject(parent)
    , m_installationState(new InstallationState(this))
    , m_settingsManager(new AppSettingsManager(this))
    , m_commandExecutor(new CommandExecutor(nullptr, this))
    , m_systemEnvironment(new AppEnvironmentProbe(m_commandExecutor, this))
    , m_orvaneService(new OrvaneService(m_commandExecutor, this))
    , m_coreUpgradeCoordinator(new OrvaneCoreUpgradeCoordinator(m_commandExecutor, m_orvaneService, this))
    , m_installationViewModel(new InstallationViewModel(m_installationState, m_systemEnvironment, m_commandExecutor,
                                                        m_orvaneService, this))
    , m_dashboardViewModel(new DashboardViewModel(m_orvaneService, m_settingsManager, m_systemEnvironment,
                                                  m_commandExecutor, this))
{
    connect(m_systemEnvironment, &AppEnvironmentProbe::changed, this, &AppServices::changed);
}

AppServices::~AppServices() = default;

QCoro::Task<void> AppServices::ensureOrvaneCoreIsCurrent()
{
    QPointer<AppServices> self(this);
    co_await m_coreUpgradeCoordinator->ensureBundledCoreIsCurrent(false);
    if (!self)
        co_return;
    co_await m_orvaneService->applySessionIsolationIfNeeded();
}

QCoro::Task<void> AppServices::ensureBundledCoreForInstalledOrvane()
{
    QPointer<AppServices> self(this);
    co_await m_systemEnvironment->detectOrvane();
    if (!self || !m_systemEnvironment->hasOrvane())
        co_return;
    co_await ensureOrvaneCoreIsCurrent();
    if (!self)
        co_return;
    co_await m_systemEnvironment->detectOrvane();
    if (!self)
        co_return;
    co_await m_orvaneService->fetchVersion();
}

QCoro::Task<void> AppServices::uninstallCore()
{
    QPointer<AppServices> self(this);
    if (m_uninstaller)
        co_await m_uninstaller();
    if (!self)
        co_return;
    co_await m_systemEnvironment->detectNode();
    if (!self)
        co_return;
    co_await m_systemEnvironment->detectOrvane();
}
