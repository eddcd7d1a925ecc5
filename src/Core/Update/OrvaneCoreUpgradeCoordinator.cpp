#include "Core/Update/OrvaneCoreUpgradeCoordinator.h"

#include "Platform/PhaseLog.h"

#include <QDebug>

OrvaneCoreUpgradeCoordinator::OrvaneCoreUpgradeCoordinator(CommandExecutor *commandExecutor,
                                                           OrvaneService *orvaneService, QObject *parent)
    : QObject(parent)
    , m_commandExecutor(commandExecutor)
    , m_orvaneService(orvaneService)
{
}

QCoro::Task<void> OrvaneCoreUpgradeCoordinator::ensureBundledCoreIsCurrent(bool force)
{
    if (m_isRunning)
        co_return;
    if (!force && m_hasAttemptedThisLaunch) {
        qInfo().noquote() << "Skipping core upgrade: already attempted once this launch";
        co_return;
    }
    m_hasAttemptedThisLaunch = true;
    setRunning(true);
    // The staged upgrade itself lands with the upgrade subsystem; until then
    // the installed core is left as it is.
    setRunning(false);
    co_return;
}

void OrvaneCoreUpgradeCoordinator::setRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    emit isRunningChanged();
}
