/*
 * Derives one status from the uninstall flags and the environment probe, computed at each read
 * rather than stored. Replacing the services moves the change connection to the new ones, and the
 * uninstall coroutine sets the flags around its awaited work, emitting stateChanged so that bound
 * views read the status again.
 */
#include "App/InitialViewModel.h"

#include "Core/Install/SystemEnvironment.h"
#include "App/AppServices.h"

InitialViewModel::InitialViewModel(QObject *parent)
    : QObject(parent)
{
}

AppServices *InitialViewModel::services() const { return m_services; }

void InitialViewModel::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    // Otherwise services that outlive the swap would still trigger stateChanged here.
    if (m_services)
        disconnect(m_services, nullptr, this, nullptr);
    m_services = services;
    // The probe's answers change the status too.
    if (m_services)
        connect(m_services, &AppServices::changed, this, &InitialViewModel::stateChanged);
    emit servicesChanged();
    emit stateChanged();
}

InitialViewModel::Status InitialViewModel::status() const
{
    if (m_isUninstalling)
        return Status::Uninstalling;
    if (m_uninstallComplete)
        return Status::UninstallComplete;
    // Tested before the probe: after a failed uninstall hasOrvane() is still true, which would
    // otherwise read as Installed.
    if (m_uninstallFailed)
        return Status::UninstallFailed;
    const SystemEnvironment *probe = m_services ? m_services->systemEnvironment() : nullptr;
    if (probe && probe->isChecking())
        return Status::Checking;
    if (probe && probe->hasOrvane())
        return Status::Installed;
    return Status::ReadyToInstall;
}

void InitialViewModel::performUninstall()
{
    // The returned task is dropped; the coroutine runs on without it.
    uninstall();
}

QCoro::Task<void> InitialViewModel::uninstall()
{
    if (!m_services || m_isUninstalling)
        co_return;
    // The await may outlast both objects, so no member may be touched after it until self is
    // tested.
    QPointer<InitialViewModel> self(this);
    QPointer<AppServices> services = m_services;
    m_isUninstalling = true;
    m_uninstallFailed = false;
    // A second uninstall is not complete until it ends.
    m_uninstallComplete = false;
    emit stateChanged();
    co_await services->uninstallCore();
    if (!self)
        co_return;
    m_isUninstalling = false;
    // The routine reports nothing; the refreshed probe tells whether the core is gone.
    const bool coreStillThere = services && services->systemEnvironment()->hasOrvane();
    m_uninstallFailed = coreStillThere;
    m_uninstallComplete = !coreStillThere;
    emit stateChanged();
}
