/*
 * Starts, stops and restarts the gateway through the CLI and judges success by the status read
 * afterwards, not by the command's exit code. start lets one attempt run at a time and shares its
 * outcome with callers that arrive meanwhile; performStart probes the port, prepares configuration
 * and Node, then restarts or installs the service and polls. stop and restart share one helper
 * that runs the command, waits and reads the status. The three operations call markControlAction
 * before their first wait, so a status check already under way cannot publish an older result.
 */
#include "OrvaneService.h"

#include "CoreCliHelpers.h"

#include "Platform/HomeDirectory.h"
#include "Platform/ShellQuote.h"

#include <QCoro/QCoroSignal>

#include <array>

namespace {

// Seconds to wait for an installed LaunchAgent to bring the gateway up by itself, 14 in total,
// before a restart is ordered.
constexpr std::array launchAgentWaits{2.0, 3.0, 4.0, 5.0};
// Seconds before the successive status checks after the start command. They add up to 28, not
// counting the time the checks take, and the array's length sets the number of attempts.
constexpr std::array startPollPauses{1.5, 2.0, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0};
constexpr double pauseAfterStop = 2;
constexpr double pauseAfterRestart = 3;

QString outputOrNoOutput(const std::optional<QString> &output)
{
    // Output that is present but empty is logged as empty; the placeholder stands for a missing
    // value.
    return output ? *output : QStringLiteral("(no output)");
}

QString outputOrOk(const std::optional<QString> &output)
{
    // Here empty output also reads as ok, since a setting command may succeed without printing
    // anything.
    return output && !output->isEmpty() ? *output : QStringLiteral("ok");
}

// The quoted CLI and a subcommand, or the bare word when no CLI was found.
QString cliLine(const std::optional<QString> &cli, const QString &args)
{
    // The lines built here go to runShellQuietly, which does not rewrite the CLI word, so the bare
    // form depends on the enriched PATH.
    if (!cli)
        return QStringLiteral("orvane ") + args;
    return shellQuote(*cli) + QLatin1Char(' ') + args;
}

} // namespace

QString OrvaneService::dedicatedNodePath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("node/bin/node"));
}

QCoro::Task<std::optional<QString>> OrvaneService::dedicatedNodeVersion()
{
    if (!CoreCliHelpers::isExecutableFile(dedicatedNodePath()))
        co_return std::nullopt;
    const std::optional<QString> output =
        co_await runShellQuietly(shellQuote(dedicatedNodePath()) + QStringLiteral(" --version"), 10);
    const QString version = output ? output->trimmed() : QString();
    if (version.isEmpty())
        co_return std::nullopt;
    co_return version;
}

std::optional<NodeRuntimeRequirementCheck> OrvaneService::nodeRuntimeRequirement() const
{
    // Calling an empty std::function throws, so a hook that was not set counts as no requirement.
    if (!m_nodeHooks.requirement)
        return std::nullopt;
    return m_nodeHooks.requirement();
}

QCoro::Task<std::optional<OrvaneService::DedicatedNodeSupport>> OrvaneService::dedicatedNodeSupport()
{
    QPointer<OrvaneService> self(this);
    const std::optional<NodeRuntimeRequirementCheck> requirement = nodeRuntimeRequirement();
    if (!requirement)
        co_return std::nullopt;
    const std::optional<QString> version = co_await dedicatedNodeVersion();
    if (!self)
        co_return std::nullopt;
    // The check also runs when Node is missing and then receives no version. A requirement without
    // a check function counts as not satisfied, which leads to a reinstall before the start.
    const bool satisfied = requirement->isSatisfied && requirement->isSatisfied(version);
    co_return DedicatedNodeSupport{requirement->displayText, version, satisfied};
}

// When the dedicated Node is executable, it is put in front and runs the CLI as its script, so the
// Node version does not depend on PATH. The file is looked at on each call, and without it the CLI
// runs directly. Error output is folded in so that it reaches the log.
QString OrvaneService::gatewayCommandLine(const QString &args, const QString &cli)
{
    QString line;
    if (CoreCliHelpers::isExecutableFile(dedicatedNodePath()))
        line = shellQuote(dedicatedNodePath()) + QLatin1Char(' ');
    return line + shellQuote(cli) + QLatin1Char(' ') + args + QStringLiteral(" 2>&1");
}

// The accepted token and the reported start time belong to the listener from before the action,
// and another process may hold the port afterwards, so both are dropped.
void OrvaneService::markControlAction()
{
    ++m_statusEpoch;
    m_tokenAcceptedBy.reset();
    m_reportedStartTime.reset();
}

void OrvaneService::resetStatusSchedule()
{
    m_monitorStableTicks = 0;
    m_nextStatusCheckAt = QDateTime();
}

QCoro::Task<OrvaneService::Outcome> OrvaneService::start()
{
    QPointer<OrvaneService> self(this);
    // A second caller waits for the running attempt and returns its outcome. It leaves before
    // markControlAction, so the attempt under way is not disturbed.
    if (m_isStartInFlight) {
        addLog(QStringLiteral("Start already in flight; not launching a parallel install"));
        co_await qCoro(this, &OrvaneService::startAttemptFinished);
        if (!self || !m_lastStartOutcome)
            co_return std::unexpected(ServiceError::commandFailed(QStringLiteral("Service did not start")));
        // A copy leaves the member intact for other callers waiting on the same attempt.
        const Outcome sameOutcome = *m_lastStartOutcome;
        co_return sameOutcome;
    }
    markControlAction();
    m_isStartInFlight = true;
    const Outcome outcome = co_await performStart();
    if (!self)
        co_return outcome;
    // The flag is cleared and the outcome stored before the signal goes out: waiting callers read
    // the outcome when they resume, and a slot that calls start again must not find the old
    // attempt still marked as running.
    m_isStartInFlight = false;
    m_lastStartOutcome = outcome;
    Q_EMIT startAttemptFinished();
    co_return outcome;
}

// Each wait is followed by a check that the service still exists. If it does not, an Outcome
// without an error is returned, so that value alone does not prove that a gateway is running.
QCoro::Task<OrvaneService::Outcome> OrvaneService::performStart()
{
    QPointer<OrvaneService> self(this);
    // The port is probed before anything is changed, so a gateway that already serves is not
    // reinstalled.
    const PortState portState = co_await probeGatewayPort();
    if (!self)
        co_return Outcome{};
    if (portState == PortState::Gateway) {
        setForeignGateway(std::nullopt);
        setStatus(ServiceStatus::Running);
        // This attempt did not start the gateway, hence onlyWhenUnset is true here, while the
        // paths that waited for a start pass false.
        markStarted(true);
        addLog(QStringLiteral("Gateway already serving; skip reinstall"));
        co_return Outcome{};
    }
    if (portState == PortState::ForeignGateway) {
        // Ours could not bind, and the app would never get in with its token.
        reportForeignGateway();
        setStatus(ServiceStatus::Error);
        co_return std::unexpected(ServiceError::commandFailed(foreignGatewayMessage()));
    }
    setForeignGateway(std::nullopt);
    if (portState == PortState::OtherProgram) {
        // Installing would only fail to bind; say what holds the port instead.
        const QString message = portInUseMessage();
        setStatus(ServiceStatus::Error);
        setLastError(message);
        addLog(QStringLiteral("Failed to start: ") + message);
        co_return std::unexpected(ServiceError::commandFailed(message));
    }

    // Starting is set after the port checks, so an attempt turned away because of the port never
    // shows it.
    setStatus(ServiceStatus::Starting);
    resetStatusSchedule();
    addLog(QStringLiteral("Starting Orvane service..."));

    const std::optional<QString> cli = co_await getOrvanePath();
    if (!self)
        co_return Outcome{};
    if (!cli) {
        const QString message = QStringLiteral("orvane command not found at any known location");
        setStatus(ServiceStatus::Error);
        setLastError(message);
        addLog(QStringLiteral("Failed: ") + message);
        // A missing CLI has its own error kind, which lets callers tell it from a command that
        // failed.
        co_return std::unexpected(ServiceError::notInstalled());
    }

    // The answer is only logged; a failure here does not end the start.
    const std::optional<QString> modeOutput =
        co_await runShellQuietly(shellQuote(*cli) + QStringLiteral(" config set gateway.mode local 2>&1"), 15);
    if (!self)
        co_return Outcome{};
    addLog(QStringLiteral("Config gateway.mode=local: ") + outputOrOk(modeOutput));

    // This must come before the command line is built, because gatewayCommandLine looks for the
    // Node file at that moment and so picks up one that was just installed.
    co_await repairDedicatedNodeIfUnsupported();
    if (!self)
        co_return Outcome{};
    if (CoreCliHelpers::isExecutableFile(dedicatedNodePath()))
        addLog(QStringLiteral("Using dedicated node: ") + dedicatedNodePath());
    else
        addLog(QStringLiteral("Warning: dedicated node not found at ") + dedicatedNodePath()
               + QStringLiteral(", using orvane directly"));

    std::optional<QString> commandOutput;
    if (isLaunchAgentInstalled()) {
        addLog(QStringLiteral("LaunchAgent present; waiting before kickstart"));
        // A gateway that appears during these waits ends the start without a command being run.
        // Other port states just lead to the next wait.
        for (int attempt = 1; attempt <= int(launchAgentWaits.size()); ++attempt) {
            co_await pause(launchAgentWaits[attempt - 1]);
            if (!self)
                co_return Outcome{};
            const PortState state = co_await probeGatewayPort();
            if (!self)
                co_return Outcome{};
            if (state == PortState::Gateway) {
                setStatus(ServiceStatus::Running);
                markStarted(false);
                addLog(QStringLiteral("Orvane service started during post-install wait (attempt %1)").arg(attempt));
                co_return Outcome{};
            }
        }
        const QString line = gatewayCommandLine(QStringLiteral("gateway restart"), *cli);
        addLog(QStringLiteral("LaunchAgent already loaded but not serving; kickstarting via gateway restart"));
        commandOutput = co_await runShellQuietly(line, 30);
        if (!self)
            co_return Outcome{};
        addLog(QStringLiteral("Restart output: ") + outputOrNoOutput(commandOutput));
    } else {
        // Without a LaunchAgent there is nothing to restart, so the service is installed.
        const QString line = gatewayCommandLine(QStringLiteral("gateway install --force"), *cli);
        addLog(QStringLiteral("Running: ") + line);
        commandOutput = co_await runShellQuietly(line, 30);
        if (!self)
            co_return Outcome{};
        addLog(QStringLiteral("Start output: ") + outputOrNoOutput(commandOutput));
    }

    for (int attempt = 1; attempt <= int(startPollPauses.size()); ++attempt) {
        co_await pause(startPollPauses[attempt - 1]);
        if (!self)
            co_return Outcome{};
        // checkStatus writes m_status, which is read right after it; the command's own output does
        // not decide success.
        co_await checkStatus();
        if (!self)
            co_return Outcome{};
        if (m_status == ServiceStatus::Running) {
            addLog(QStringLiteral("Orvane service started successfully on attempt %1").arg(attempt));
            markStarted(false);
            co_return Outcome{};
        }
        addLog(QStringLiteral("Status check attempt %1: ").arg(attempt) + serviceStatusRawValue(m_status));
    }

    // The command's output goes into the error text, with "none" standing in when there is no
    // value.
    const QString message = QStringLiteral("Service did not start. Output: ") + commandOutput.value_or(QStringLiteral("none"));
    setStatus(ServiceStatus::Error);
    setLastError(message);
    addLog(QStringLiteral("Failed to start: ") + message);
    co_return std::unexpected(ServiceError::commandFailed(message));
}

// Makes a best effort: whatever goes wrong is logged, and performStart carries on with the Node
// that is there. When the core states no requirement, or the installed version satisfies it,
// nothing is touched.
QCoro::Task<void> OrvaneService::repairDedicatedNodeIfUnsupported()
{
    QPointer<OrvaneService> self(this);
    const std::optional<DedicatedNodeSupport> support = co_await dedicatedNodeSupport();
    if (!self || !support || support->isSatisfied)
        co_return;

    addLog(QStringLiteral("Node ") + support->version.value_or(QStringLiteral("missing"))
           + QStringLiteral(" is outside core requirement ") + support->requirementText
           + QStringLiteral("; reinstalling bundled Node ") + QLatin1String(bundledNodeVersion));
    if (!m_nodeHooks.installBundledNode) {
        addLog(QStringLiteral("Could not reinstall bundled Node: bundled Node tarball missing from app resources"));
        co_return;
    }
    const std::expected<void, QString> installed = co_await m_nodeHooks.installBundledNode();
    if (!self)
        co_return;
    if (installed)
        addLog(QStringLiteral("Bundled Node reinstalled before gateway start"));
    else
        addLog(QStringLiteral("Could not reinstall bundled Node: ") + installed.error());
}

// Runs `gateway <verb>`, logs its output, waits for the gateway to settle and re-reads the status.
// False when the service went away meanwhile.
QCoro::Task<bool> OrvaneService::runGatewayLifecycleCommand(QString verb, QString outputLabel, double settleSeconds)
{
    // The verb and label are taken by value because they are used after waits, when a caller's
    // temporary could be gone.
    QPointer<OrvaneService> self(this);
    const std::optional<QString> cli = co_await getOrvanePath();
    if (!self)
        co_return false;
    const QString line = cliLine(cli, QStringLiteral("gateway ") + verb + QStringLiteral(" 2>&1"));
    const std::optional<QString> output = co_await runShellQuietly(line, 15);
    if (!self)
        co_return false;
    addLog(outputLabel + outputOrNoOutput(output));

    // The status is read after the pause, since the gateway may still be going down or coming up
    // when the command returns.
    co_await pause(settleSeconds);
    if (!self)
        co_return false;
    co_await checkStatus();
    // The service can also be destroyed during the status check, so the pointer is tested once
    // more for the caller.
    co_return bool(self);
}

QCoro::Task<void> OrvaneService::stop()
{
    markControlAction();
    setStatus(ServiceStatus::Stopping);
    resetStatusSchedule();
    addLog(QStringLiteral("Stopping Orvane service..."));

    const bool settled =
        co_await runGatewayLifecycleCommand(QStringLiteral("stop"), QStringLiteral("Stop output: "), pauseAfterStop);
    // After false the members must not be touched, since the object is gone.
    if (!settled)
        co_return;
    // With a status other than Stopped, the one that checkStatus left stands, and the start time
    // and uptime are kept.
    if (m_status == ServiceStatus::Stopped) {
        addLog(QStringLiteral("Orvane service stopped"));
        clearStartTime();
        setUptime(0);
    }
}

QCoro::Task<OrvaneService::Outcome> OrvaneService::restart()
{
    markControlAction();
    setStatus(ServiceStatus::Starting);
    resetStatusSchedule();
    addLog(QStringLiteral("Restarting Orvane service..."));

    const bool settled = co_await runGatewayLifecycleCommand(QStringLiteral("restart"), QStringLiteral("Restart output: "),
                                                             pauseAfterRestart);
    // False means that the service was destroyed, so there is nobody left to report an error to.
    if (!settled)
        co_return Outcome{};
    // One status read after the pause decides. Unlike stop, restart turns a status other than
    // Running into Error and records a message.
    if (m_status == ServiceStatus::Running) {
        addLog(QStringLiteral("Orvane service restarted successfully"));
        markStarted(false);
        co_return Outcome{};
    }
    const QString message = QStringLiteral("Service did not restart");
    setStatus(ServiceStatus::Error);
    setLastError(message);
    addLog(QStringLiteral("Failed to restart: ") + message);
    co_return std::unexpected(ServiceError::commandFailed(message));
}
