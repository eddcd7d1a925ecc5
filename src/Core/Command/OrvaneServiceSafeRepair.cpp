/*
 * Connects the gateway repairs to the running service. Both entry points first note which process
 * listens on the gateway port, then hand the repair two callbacks: one runs command lines, the
 * other waits until a different process listens and the status check reports Running. The service
 * may be destroyed during an await, so a QPointer is checked before its members are touched again.
 */
#include "OrvaneService.h"

#include "SafeGatewayRepairCoordinator.h"
#include "SessionIsolationBootstrap.h"

#include "Platform/HomeDirectory.h"

namespace {

constexpr int recoveryProbes = 45;
constexpr double recoveryPause = 1;

// The two capabilities of the safe repair, bound weakly to the service.
SafeGatewayRepairCoordinator::RunCommand weakRunner(QPointer<OrvaneService> service)
{
    return [service](const QString &line, double timeout) -> QCoro::Task<std::optional<QString>> {
        if (!service)
            co_return std::nullopt;
        const std::optional<QString> output = co_await service->runCommand(line, timeout);
        co_return output;
    };
}

SafeGatewayRepairCoordinator::WaitForRecovery weakRecoveryWait(QPointer<OrvaneService> service,
                                                               std::optional<QString> previousPID)
{
    // The old process id is copied into the callback, so the wait compares against the listener
    // seen before the repair began.
    return [service, previousPID]() -> QCoro::Task<bool> {
        if (!service)
            co_return false;
        const bool recovered = co_await service->waitForSafeRestartRecovery(previousPID);
        co_return recovered;
    };
}

} // namespace

// Only a listener has a process id: a port that refuses a connection needs no lsof.
QCoro::Task<std::optional<QString>> OrvaneService::gatewayListenerPID()
{
    QPointer<OrvaneService> self(this);
    adoptConfiguredPort();
    const bool listening = co_await m_portProbe(m_port);
    if (!self || !listening)
        co_return std::nullopt;
    // The id stays text: "4242\n" becomes "4242", and head keeps one line when several processes
    // listen.
    const std::optional<QString> output =
        co_await runShellQuietly(QStringLiteral("lsof -ti tcp:%1 -sTCP:LISTEN 2>/dev/null | head -n 1").arg(m_port), 5);
    if (!output || output->trimmed().isEmpty())
        co_return std::nullopt;
    co_return output->trimmed();
}

QCoro::Task<bool> OrvaneService::waitForSafeRestartRecovery(std::optional<QString> previousPID)
{
    QPointer<OrvaneService> self(this);
    co_await pause(recoveryPause);
    // One pause precedes the first probe and one follows each unsuccessful probe, so a restart
    // that never shows costs 46 pauses plus the probes.
    for (int probe = 1; probe <= recoveryProbes && self; ++probe) {
        const std::optional<QString> pid = co_await gatewayListenerPID();
        if (!self)
            co_return false;
        // Without an earlier listener any process counts. Otherwise the id must differ, so an old
        // gateway that still answers is not taken for a recovered one: after 4242, seeing 4242
        // keeps polling, while 4300 leads to the status check, whose answer is final.
        if (pid && (!previousPID || *pid != *previousPID)) {
            co_await checkStatus();
            const bool running = self && m_status == ServiceStatus::Running;
            co_return running;
        }
        co_await pause(recoveryPause);
    }
    co_return false;
}

QCoro::Task<SafeGatewayRepairOutcome> OrvaneService::safeRepairGateway()
{
    QPointer<OrvaneService> self(this);
    addLog(QStringLiteral("Safe repair: checking core capability and required settings"));
    // Must be read before the restart: taken later, it could be the new process's id, and the wait
    // would never see a change.
    const std::optional<QString> previousPID = co_await gatewayListenerPID();
    SafeGatewayRepairCoordinator coordinator(weakRunner(self), weakRecoveryWait(self, previousPID));
    const SafeGatewayRepairOutcome outcome = co_await coordinator.repair();
    if (self)
        addLog(QStringLiteral("Safe repair: finished with ") + outcome.logText());
    co_return outcome;
}

QCoro::Task<void> OrvaneService::applySessionIsolationIfNeeded()
{
    QPointer<OrvaneService> self(this);
    const std::optional<QString> previousPID = co_await gatewayListenerPID();
    const SessionIsolationBootstrapOutcome outcome = co_await SessionIsolationBootstrap::applyIfNeeded(
        HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")), weakRunner(self), weakRecoveryWait(self, previousPID));
    if (self)
        addLog(QStringLiteral("Session isolation bootstrap: ") + outcome.logText());
}
