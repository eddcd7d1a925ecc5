/*
 * Drives the repair as a chain of CLI commands in which the first failure ends the run with an
 * outcome naming the stage. It checks the capability, puts both settings in place, requests the
 * restart, and only for a restart that is scheduled goes on to wait for recovery and check again.
 * Commands whose success matters go through runChecked; the version, help and channel queries use
 * the plain runner and are judged by their text alone.
 */
#include "SafeGatewayRepairCoordinator.h"

#include "GatewaySafeRestartResponse.h"
#include "SafeGatewayChannelVerification.h"
#include "SafeGatewayConfigVerification.h"
#include "SafeGatewayRepairCapability.h"
#include "SafeGatewayRepairCommands.h"
#include "SafeGatewayShellResult.h"

namespace {

// Limits in seconds for each command, not for the whole repair.
constexpr double probeTimeout = 15;
constexpr double configTimeout = 30;
constexpr double restartTimeout = 20;
constexpr double channelTimeout = 20;

} // namespace

SafeGatewayRepairCoordinator::SafeGatewayRepairCoordinator(RunCommand runCommand, WaitForRecovery waitForRecovery)
    : m_runCommand(std::move(runCommand))
    , m_waitForRecovery(std::move(waitForRecovery))
{
}

QCoro::Task<std::optional<QString>> SafeGatewayRepairCoordinator::runChecked(const QString &command, double timeoutSeconds)
{
    const std::optional<QString> raw =
        co_await m_runCommand(SafeGatewayRepairCommands::reportingExitStatus(command), timeoutSeconds);
    // An undecodable result and a non-zero exit status both become none, so callers can tell that
    // a command failed but not why.
    const std::optional<SafeGatewayShellResult> result = SafeGatewayShellResult::decode(raw);
    if (!result || !result->succeeded())
        co_return std::nullopt;
    co_return result->output;
}

QCoro::Task<SafeGatewayRepairOutcome> SafeGatewayRepairCoordinator::repair()
{
    const std::optional<QString> version = co_await m_runCommand(QString::fromLatin1(versionCommand), probeTimeout);
    const std::optional<QString> help = co_await m_runCommand(QString::fromLatin1(restartHelpCommand), probeTimeout);
    // Nothing has been changed up to here, so a core without the safe restart is left as it was.
    const SafeGatewayRepairCapabilityState capability = SafeGatewayRepairCapability::evaluate(version, help);
    if (capability.kind == SafeGatewayRepairCapabilityState::Kind::UpgradeRequired)
        co_return SafeGatewayRepairOutcome::upgradeRequired(capability.installedVersion, capability.minimum);

    // Both settings must be confirmed before the restart is requested; a failure in either returns
    // without touching the running gateway.
    const std::optional<SafeGatewayConfigurationStep> deferralFailure = co_await ensureDeferralTimeout();
    if (deferralFailure)
        co_return SafeGatewayRepairOutcome::configurationFailed(*deferralFailure);
    const std::optional<SafeGatewayConfigurationStep> scopeFailure = co_await ensureDMScope();
    if (scopeFailure)
        co_return SafeGatewayRepairOutcome::configurationFailed(*scopeFailure);

    const std::optional<QString> restartOutput = co_await runChecked(QString::fromLatin1(safeRestartCommand), restartTimeout);
    if (!restartOutput)
        co_return SafeGatewayRepairOutcome::safeRestartFailed();
    // A zero exit status is not enough: the output must also decode as a restart response,
    // otherwise the restart counts as failed.
    const auto response = GatewaySafeRestartResponse::decodeCLIOutput(*restartOutput);
    if (!response)
        co_return SafeGatewayRepairOutcome::safeRestartFailed();
    // Deferred and coalesced requests return at once with the active count. Waiting for a new
    // process is reserved for the scheduled case, so those two outcomes say nothing about
    // recovery.
    switch (response->disposition) {
    case GatewaySafeRestartDisposition::Deferred:
        co_return SafeGatewayRepairOutcome::deferred(response->activeCount());
    case GatewaySafeRestartDisposition::Coalesced:
        co_return SafeGatewayRepairOutcome::coalesced(response->activeCount());
    case GatewaySafeRestartDisposition::Scheduled:
        break;
    }

    const bool recovered = co_await m_waitForRecovery();
    if (!recovered)
        co_return SafeGatewayRepairOutcome::recoveryVerificationFailed();
    // Both settings are read again after the restart, so success means that they still hold once
    // the new process is up.
    const bool verified = co_await currentConfigurationIsVerified();
    if (!verified)
        co_return SafeGatewayRepairOutcome::recoveryVerificationFailed();
    const std::optional<QString> channels = co_await m_runCommand(QString::fromLatin1(channelStatusCommand), channelTimeout);
    // The channel only sets a flag here: if it is not ready, or its status could not be read, the
    // repair still ends as scheduled.
    co_return SafeGatewayRepairOutcome::scheduled(SafeGatewayChannelVerification::isDingTalkReady(channels));
}

// Returns none on success and the failed step otherwise. It reads, writes only if needed, then
// reads again.
QCoro::Task<std::optional<SafeGatewayConfigurationStep>> SafeGatewayRepairCoordinator::ensureDeferralTimeout()
{
    const QString read = QString::fromLatin1(readDeferralCommand);
    const std::optional<QString> current = co_await runChecked(read, configTimeout);
    // A value that is already right needs no write, so repeating the repair leaves the setting
    // alone. A failed read is treated like a wrong value and leads to the write.
    if (current && SafeGatewayConfigVerification::isExpectedDeferralTimeout(*current))
        co_return std::nullopt;
    const std::optional<QString> written = co_await runChecked(QString::fromLatin1(writeDeferralCommand), configTimeout);
    if (!written)
        co_return SafeGatewayConfigurationStep::WriteDeferralTimeout;
    // A write that exits with 0 is not taken as proof; the value has to read back as 0. The three
    // commands' limits add up to 90 seconds.
    const std::optional<QString> after = co_await runChecked(read, configTimeout);
    if (!after || !SafeGatewayConfigVerification::isExpectedDeferralTimeout(*after))
        co_return SafeGatewayConfigurationStep::VerifyDeferralTimeout;
    co_return std::nullopt;
}

// Works like ensureDeferralTimeout, but for the session scope, and reports its own two steps so
// that the log shows which setting failed.
QCoro::Task<std::optional<SafeGatewayConfigurationStep>> SafeGatewayRepairCoordinator::ensureDMScope()
{
    const QString read = QString::fromLatin1(readDMScopeCommand);
    const std::optional<QString> current = co_await runChecked(read, configTimeout);
    if (current && SafeGatewayConfigVerification::isExpectedDMScope(*current))
        co_return std::nullopt;
    const std::optional<QString> written = co_await runChecked(QString::fromLatin1(writeDMScopeCommand), configTimeout);
    if (!written)
        co_return SafeGatewayConfigurationStep::WriteDMScope;
    const std::optional<QString> after = co_await runChecked(read, configTimeout);
    if (!after || !SafeGatewayConfigVerification::isExpectedDMScope(*after))
        co_return SafeGatewayConfigurationStep::VerifyDMScope;
    co_return std::nullopt;
}

// Only reads and never writes, unlike the ensure methods, so a setting lost in the restart is
// reported rather than set again. The first mismatch skips the second read.
QCoro::Task<bool> SafeGatewayRepairCoordinator::currentConfigurationIsVerified()
{
    const std::optional<QString> deferral = co_await runChecked(QString::fromLatin1(readDeferralCommand), configTimeout);
    if (!deferral || !SafeGatewayConfigVerification::isExpectedDeferralTimeout(*deferral))
        co_return false;
    const std::optional<QString> scope = co_await runChecked(QString::fromLatin1(readDMScopeCommand), configTimeout);
    const bool scopeRight = scope && SafeGatewayConfigVerification::isExpectedDMScope(*scope);
    co_return scopeRight;
}
