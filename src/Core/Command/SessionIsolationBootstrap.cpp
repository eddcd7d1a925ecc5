/*
 * Writes the session-isolation settings where they are missing and, for a configuration that
 * mentions DingTalk, goes on to a gateway repair. Control runs through a chain of early exits:
 * read, apply, write, DingTalk check, capability check, repair. Once the write has succeeded no
 * exit reports a failure.
 */
#include "SessionIsolationBootstrap.h"

#include "SafeGatewayRepairCapability.h"
#include "SessionIsolationConfig.h"

#include "Shared/Models/AppSettingsManager.h"

using Outcome = SessionIsolationBootstrapOutcome;

namespace {

// Failed repairs fold into WroteConfigOnly, because the settings are already on disk by then.
Outcome mapRepairOutcome(const SafeGatewayRepairOutcome &repair)
{
    switch (repair.kind) {
    case SafeGatewayRepairOutcome::Kind::Scheduled:
        return Outcome::of(Outcome::Kind::Scheduled);
    case SafeGatewayRepairOutcome::Kind::Deferred:
        return Outcome::of(Outcome::Kind::Deferred, repair.activeCount);
    case SafeGatewayRepairOutcome::Kind::Coalesced:
        return Outcome::of(Outcome::Kind::Coalesced, repair.activeCount);
    default:
        return Outcome::of(Outcome::Kind::WroteConfigOnly);
    }
}

} // namespace

// The parameters are taken by value so that they live in the coroutine frame; references could
// dangle across a co_await.
QCoro::Task<SessionIsolationBootstrapOutcome> SessionIsolationBootstrap::applyIfNeeded(
    QString configPath, SafeGatewayRepairCoordinator::RunCommand runCommand,
    SafeGatewayRepairCoordinator::WaitForRecovery waitForRecovery)
{
    // Read, change and replace in one go, with nothing awaited in between, so
    // the file written is the file just read.
    const auto read = AppSettingsManager::readConfigForWrite(configPath);
    if (!read)
        co_return Outcome::of(Outcome::Kind::ConfigUnreadable);
    // The outer layer is empty when reading failed, the inner one when there is no configuration
    // to change, and then none is created.
    if (!read->has_value())
        co_return Outcome::of(Outcome::Kind::AlreadyCorrect);
    QJsonObject config = **read;
    if (!SessionIsolationConfig::apply(config))
        co_return Outcome::of(Outcome::Kind::AlreadyCorrect);
    if (!AppSettingsManager::writeConfigFile(configPath, config))
        co_return Outcome::of(Outcome::Kind::WriteFailed);

    if (!SessionIsolationConfig::hasDingTalk(config))
        co_return Outcome::of(Outcome::Kind::WroteConfigOnly);

    const std::optional<QString> version =
        co_await runCommand(QString::fromLatin1(SafeGatewayRepairCoordinator::versionCommand), 15);
    const std::optional<QString> help =
        co_await runCommand(QString::fromLatin1(SafeGatewayRepairCoordinator::restartHelpCommand), 15);
    if (SafeGatewayRepairCapability::evaluate(version, help).kind == SafeGatewayRepairCapabilityState::Kind::UpgradeRequired)
        co_return Outcome::of(Outcome::Kind::WroteConfigOnly);

    // runCommand is moved away here, so both probes have to come before this line.
    SafeGatewayRepairCoordinator coordinator(std::move(runCommand), std::move(waitForRecovery));
    const SafeGatewayRepairOutcome repaired = co_await coordinator.repair();
    co_return mapRepairOutcome(repaired);
}
