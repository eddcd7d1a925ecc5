/*
 * Runs shell lines for the upgrade and finds out what the installed core is doing: its version,
 * whether its port answers, and which process launchd holds for it. Shell lines share one login
 * shell runner, which turns a failed launch, a time-out or a non-zero exit into an error. The
 * network probes test the loopback port first, before they spend a process lookup or a web request
 * on it. The post-install step and the readiness wait both build on the same health probe. The
 * coordinator can be destroyed while a coroutine is suspended, so methods that use members after a
 * co_await check a QPointer first.
 */
#include "OrvaneCoreUpgradeCoordinator.h"

#include "OrvanePostInstallLaunchPolicy.h"
#include "OrvaneRunningCoreLocator.h"

#include "Core/Command/CommandError.h"
#include "Core/Command/CommandExecutor.h"
#include "Core/Command/LoginShell.h"
#include "Core/Command/LoopbackPort.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Command/ProcessRunner.h"
#include "Platform/StrictUtf8.h"
#include "Platform/ShellQuote.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringDecoder>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <memory>

namespace {

// The listener's own argument list; blanks inside an argument survive.
QStringList processArguments(const QString &pid)
{
    QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    // Each argument ends with a NUL byte, so "node\0/a b/orvane.mjs\0" splits into two arguments
    // and an empty tail, which is dropped. A process that has already exited makes the open fail
    // and leaves the list empty.
    for (const QByteArray &piece : file.readAll().split('\0')) {
        if (!piece.isEmpty())
            arguments.append(QString::fromLocal8Bit(piece));
    }
    return arguments;
}

} // namespace

// Bounds the line with commandTimeout, two minutes unless setTimings changed it.
QCoro::Task<OrvaneCoreUpgradeResult<QString>> OrvaneCoreUpgradeCoordinator::runShell(QString line)
{
    auto task = runShell(line, m_timings.commandTimeout);
    co_return co_await task;
}

QCoro::Task<OrvaneCoreUpgradeResult<QString>> OrvaneCoreUpgradeCoordinator::runShell(QString line,
                                                                                      std::chrono::milliseconds timeout)
{
    // Our folders go in front of the enriched PATH, which keeps the caller's
    // folders (and the service manager found there) reachable.
    auto task = runLoginShellLine(line, shellPathPrefix() + QLatin1Char(':') + OrvaneService::buildEnrichedPath(), timeout);
    co_return co_await task;
}

// Runs the line with pathValue as the whole PATH, which lets verifyStagedCore leave out the
// enriched folders that runShell adds. Success carries only standard output, so a caller that
// wants the error text too has to write 2>&1 into its line.
QCoro::Task<OrvaneCoreUpgradeResult<QString>>
OrvaneCoreUpgradeCoordinator::runLoginShellLine(QString line, QString pathValue, std::chrono::milliseconds timeout)
{
    // Held weakly, because the executor may be destroyed while the process runs.
    QPointer<CommandExecutor> executor(m_commandExecutor);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), pathValue);

    ProcessRequest request;
    request.program = LoginShell::path();
    // A login shell may reset PATH from its profile files, so the value is handed to withPath
    // along with the line as well as being set in the environment.
    request.arguments = {QStringLiteral("-l"), QStringLiteral("-c"), LoginShell::withPath(line, pathValue)};
    request.environment = environment;
    request.timeout = timeout;
    request.terminateGrace = std::chrono::milliseconds(5'000);
    request.killGrace = std::chrono::milliseconds(2'000);

    // Paired with the false call after the wait. The outcome is examined only after that second
    // call, so a failed launch or a time-out ends the note too.
    if (executor)
        executor->noteExternalRun(true);
    auto task = ProcessRunner::run(std::move(request));
    const ProcessOutcome outcome = co_await task;
    if (executor)
        executor->noteExternalRun(false);

    // Launch failure and time-out are tested before the exit status, which means nothing for a
    // process that never started or was stopped.
    if (!outcome.launched)
        co_return std::unexpected(
            OrvaneCoreUpgradeError::external(CommandError::executionFailed(outcome.launchError).localizedDescription()));
    // Dividing by 1000.0 keeps fractions: 120000 ms reads as 120s and 1500 ms as 1.5s.
    if (outcome.timedOut)
        co_return std::unexpected(OrvaneCoreUpgradeError::commandFailed(
            QStringLiteral("command did not finish within %1s").arg(timeout.count() / 1000.0)));
    if (outcome.exitStatus != 0) {
        const QString message = strictUtf8(outcome.standardError).value_or(QStringLiteral("Unknown error"));
        co_return std::unexpected(
            OrvaneCoreUpgradeError::external(CommandError::executionFailed(message).localizedDescription()));
    }
    // Output that does not decode becomes an empty string and still counts as success, so callers
    // have to test for emptiness themselves.
    co_return strictUtf8(outcome.standardOutput).value_or(QString()).trimmed();
}

// Asks the launch agent's package folder first, which needs no process or port. The listening
// process is the second source, used when the agent names no folder or the folder yields no
// version.
QCoro::Task<std::optional<QString>> OrvaneCoreUpgradeCoordinator::runningOrvaneVersion()
{
    if (const std::optional<QString> folder = OrvaneRunningCoreLocator::packageDirectoryFromLaunchAgent(homePath())) {
        if (std::optional<QString> version = OrvaneRunningCoreLocator::version(*folder))
            co_return version;
    }
    auto task = runningCoreVersionFromListeningProcess();
    co_return co_await task;
}

QCoro::Task<std::optional<QString>> OrvaneCoreUpgradeCoordinator::runningCoreVersionFromListeningProcess()
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    const int port = gatewayPort();
    // Only a listener has a process to look up; a refused connection says there is none.
    auto listeningTask = LoopbackPort::isListening(port);
    const bool listening = co_await listeningTask;
    if (!self || !listening)
        co_return std::nullopt;
    // The -t option prints bare process ids and head keeps the first, so several listeners still
    // give one number. The pipeline's status is normally that of head, so an lsof that finds
    // nothing gives empty output, not an error.
    const QString line = QStringLiteral("lsof -nP -iTCP:%1 -sTCP:LISTEN -t 2>/dev/null | head -n 1").arg(port);
    auto task = runShell(line);
    const OrvaneCoreUpgradeResult<QString> listener = co_await task;
    // Refuses that empty output and any text a profile script printed, so only a number becomes
    // part of the /proc path.
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    if (!self || !listener || !digitsOnly.match(*listener).hasMatch())
        co_return std::nullopt;
    const std::optional<QString> folder = OrvaneRunningCoreLocator::packageDirectory(processArguments(*listener));
    if (!folder)
        co_return std::nullopt;
    co_return OrvaneRunningCoreLocator::version(*folder);
}

// Reads the file on every call, so a configuration restored during the upgrade counts from the
// next probe on. Broken JSON or a missing key ends in an undefined value, which isDouble refuses,
// and the default port is used.
int OrvaneCoreUpgradeCoordinator::gatewayPort() const
{
    QFile file(homePath() + QStringLiteral("/.orvane/orvane.json"));
    if (!file.open(QIODevice::ReadOnly))
        return defaultGatewayPort;
    const QJsonValue port =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("gateway")).toObject().value(QStringLiteral("port"));
    // toInt gives 0 for a number that is not whole, so 18789.5 fails the comparison and falls back
    // to the default, as does the string "18789".
    if (!port.isDouble() || port.toDouble() != double(port.toInt()))
        return defaultGatewayPort;
    return port.toInt();
}

QCoro::Task<bool> OrvaneCoreUpgradeCoordinator::gatewayIsServing()
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    const int port = gatewayPort();
    // A port that refuses a connection has nothing to answer: no request,
    // and no network manager made for it on a start with no gateway.
    auto listeningTask = LoopbackPort::isListening(port, m_timings.healthProbeTimeout);
    const bool listening = co_await listeningTask;
    if (!self || !listening)
        co_return false;
    // Made by the first probe that finds a listener and kept for later ones. The proxy is switched
    // off so that a system proxy cannot take the loopback request.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setProxy(QNetworkProxy::NoProxy);
    }
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(port)));
    // Without a limit, a listener that accepts the connection and then stays silent would hold up
    // the loops that poll this method.
    request.setTransferTimeout(int(m_timings.healthProbeTimeout.count()));
    // A cached reply could make a stopped gateway look alive, so the cache is neither read nor
    // written.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    std::unique_ptr<QNetworkReply> reply(m_network->get(request));
    auto task = qCoro(reply.get()).waitForFinished();
    // A time-out ends this wait as well. If no response header arrived by then, the reply has no
    // status code and the result is false.
    co_await task;
    if (!self)
        co_return false;
    // Any answer of the web protocol counts, whatever its status.
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

QCoro::Task<std::optional<qint64>> OrvaneCoreUpgradeCoordinator::launchdGatewayPid()
{
    const QString label = OrvanePostInstallLaunchPolicy::gatewayLabel;
    // The second command is tried when the first fails, and the closing true makes the line exit
    // with 0. Otherwise runShell would return an error in place of the text that launchdPid reads.
    auto task = runShell(QStringLiteral("launchctl list ") + label + QStringLiteral(" 2>&1 || launchctl print gui/$(id -u)/")
                         + label + QStringLiteral(" 2>&1 || true"));
    const OrvaneCoreUpgradeResult<QString> output = co_await task;
    co_return OrvanePostInstallLaunchPolicy::launchdPid(output ? std::optional<QString>(*output) : std::nullopt);
}

QCoro::Task<void> OrvaneCoreUpgradeCoordinator::ensureGatewayProcessAfterInstall()
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    auto servingTask = gatewayIsServing();
    const bool serving = co_await servingTask;
    if (!self)
        co_return;
    auto pidTask = launchdGatewayPid();
    const std::optional<qint64> pid = co_await pidTask;
    if (!self)
        co_return;
    if (serving) {
        appendLog(QStringLiteral("Post-install gateway already answering on port %1; skip kickstart").arg(gatewayPort()));
        co_return;
    }
    // A process that exists but does not answer is left alone; waitForGatewayReady is the step
    // that gives it time.
    if (pid && *pid >= 1) {
        appendLog(QStringLiteral("Post-install LaunchAgent has PID %1 but is not serving yet; waiting instead of "
                                 "restarting (avoids first-boot migration race)")
                      .arg(*pid));
        co_return;
    }
    appendLog(QStringLiteral("Post-install LaunchAgent has no process; kickstarting via OrvaneService.start()"));
    if (!m_orvaneService)
        co_return;
    auto startTask = m_orvaneService->start();
    const OrvaneService::Outcome started = co_await startTask;
    // A failed start is only logged, because the later readiness wait decides whether the upgrade
    // succeeded.
    if (self && !started)
        appendLog(QStringLiteral("Post-install kickstart returned: ") + started.error().localizedDescription());
}

// Sleeps before each probe and checks the deadline only before each sleep. With the default 5 s
// interval, a budget of 300 s allows about 60 rounds, and the last may run past the deadline. A
// budget of zero fails without a probe.
QCoro::Task<OrvaneCoreUpgradeResult<void>> OrvaneCoreUpgradeCoordinator::waitForGatewayReady(std::chrono::milliseconds budget)
{
    QPointer<OrvaneCoreUpgradeCoordinator> self(this);
    const QDateTime deadline = QDateTime::currentDateTimeUtc().addMSecs(budget.count());
    while (QDateTime::currentDateTimeUtc() < deadline) {
        auto sleepTask = sleepFor(m_timings.readinessPollInterval);
        co_await sleepTask;
        // Returned as an error so that a vanished coordinator is not taken for a ready gateway.
        if (!self)
            co_return std::unexpected(OrvaneCoreUpgradeError::commandFailed(QStringLiteral("upgrade ended")));
        auto probeTask = gatewayIsServing();
        const bool serving = co_await probeTask;
        if (!self)
            co_return std::unexpected(OrvaneCoreUpgradeError::commandFailed(QStringLiteral("upgrade ended")));
        if (serving) {
            appendLog(QStringLiteral("Gateway answered on port %1").arg(gatewayPort()));
            co_return {};
        }
    }
    co_return std::unexpected(OrvaneCoreUpgradeError::commandFailed(
        QStringLiteral("gateway did not answer on port %1 within %2s after core swap")
            .arg(gatewayPort())
            .arg(budget.count() / 1000.0)));
}

// Touches no member after the wait, so callers check their own pointer once it returns.
QCoro::Task<void> OrvaneCoreUpgradeCoordinator::sleepFor(std::chrono::milliseconds duration)
{
    auto task = QCoro::sleepFor(duration);
    co_await task;
}
