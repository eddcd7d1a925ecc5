/*
 * Works out whether the gateway is running, stopped or in error and keeps status, uptime and last
 * error up to date. A timer drives statusTimerTick, which calls checkStatus; that combines the
 * launchctl listing with a port probe and, when nothing listens though a gateway is expected,
 * searches logs and CLI output for a cause. The probe settles who owns the listener before the
 * token is used. A result is dropped if m_statusEpoch moved while it was being gathered. The
 * coroutines share member state, so self must be checked after a suspension before members are
 * used.
 */
#include "OrvaneService.h"

#include "CoreCliHelpers.h"
#include "GatewayFailureReasonParser.h"
#include "LaunchAgentPlist.h"
#include "ProcessRunner.h"

#include "Localization/I18n.h"
#include "Platform/GatewayOwnership.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"
#include "Platform/ShellQuote.h"
#include "Platform/StrictUtf8.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <cmath>

namespace {

// These are measured from the end of a check, and the missing half second lets a tick on the round
// number pass. With a 5 s timer and a check done within half a second, the next tick runs after
// the short pause and the sixth after the long one.
constexpr double shortPause = 4.5;
constexpr double longPause = 29.5;
constexpr int stableChecksBeforeLongPause = 6;
constexpr qint64 detailFetchIntervalSeconds = 60;
constexpr qint64 logTailBytes = 65536;
constexpr int healthTimeoutMs = 4000;
constexpr std::chrono::seconds probeTimeout{15};

std::optional<QString> tailCause(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // Bounds the work on a large log: a file of 100000 bytes is read from offset 34464, a smaller
    // one than the limit from its start.
    file.seek(size > logTailBytes ? size - logTailBytes : 0);
    // A tail may start inside a character; decode what can be decoded.
    const QString text = QString::fromUtf8(file.readAll());
    return GatewayFailureReasonParser::firstCause(text);
}

// The order of the paths decides, as the first file with a known cause ends the search.
// lastGatewayFailureReason runs this on a worker thread, so it must not touch the service object.
std::optional<QString> firstCauseInLogs(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (auto cause = tailCause(path))
            return cause;
    }
    return std::nullopt;
}

QString homeCliPath()
{
    return CoreCliHelpers::globalCliLinkPath(HomeDirectory::path());
}

QString runtimeProbeLine(const QString &args)
{
    // The added "|| true" lets the shell line end with status zero even when the CLI fails, which
    // is the very case whose text is wanted.
    return OrvaneService::gatewayCommandLine(args, homeCliPath()) + QStringLiteral(" || true");
}

// Runs a probe in /bin/sh with both streams joined, bounded in time.
QCoro::Task<std::optional<QString>> runCapturing(const QString &line)
{
    // The line is a reference, so it is copied into the request before the first suspension.
    ProcessRequest request;
    request.program = QStringLiteral("/bin/sh");
    request.arguments = {QStringLiteral("-c"), line};
    request.timeout = probeTimeout;
    request.terminateGrace = std::chrono::seconds(2);
    request.killGrace = std::chrono::seconds(1);
    const ProcessOutcome outcome = co_await ProcessRunner::run(std::move(request));
    if (!outcome.launched)
        co_return std::nullopt;
    // Standard error follows standard output as a block, not interleaved. The exit status is not
    // looked at; nothing comes back if the shell could not be launched.
    co_return strictUtf8(outcome.standardOutput + outcome.standardError);
}

// Without an executable CLI at the home path there is nothing to ask, so no complaint is made. The
// same rule holds for configValidationComplaint.
QCoro::Task<std::optional<QString>> unsupportedRuntimeComplaint()
{
    if (!CoreCliHelpers::isExecutableFile(homeCliPath()))
        co_return std::nullopt;
    const std::optional<QString> output = co_await runCapturing(runtimeProbeLine(QStringLiteral("--version")));
    if (!output || output->isEmpty())
        co_return std::nullopt;
    co_return GatewayFailureReasonParser::unsupportedRuntimeCause(*output);
}

QCoro::Task<std::optional<QString>> configValidationComplaint()
{
    if (!CoreCliHelpers::isExecutableFile(homeCliPath()))
        co_return std::nullopt;
    const std::optional<QString> output = co_await runCapturing(runtimeProbeLine(QStringLiteral("config validate")));
    const QString multiplication(QChar(0x00D7));
    if (!output || (!output->contains(QStringLiteral("is invalid")) && !output->contains(multiplication)))
        co_return std::nullopt;
    QStringList complaints;
    for (const QString &piece : output->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString line = piece.trimmed();
        if (line.contains(multiplication) || line.contains(QStringLiteral("is invalid")))
            complaints.append(line);
        // Three lines are enough for a status message: matching lines a, b, c and d give "a; b;
        // c".
        if (complaints.size() == 3)
            break;
    }
    if (complaints.isEmpty())
        co_return std::nullopt;
    co_return complaints.join(QStringLiteral("; "));
}

} // namespace

OrvaneService::~OrvaneService()
{
    if (m_statusTimer)
        m_statusTimer->stop();
}

QDateTime OrvaneService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QCoro::Task<void> OrvaneService::pause(double seconds)
{
    // A sleeper that has been set replaces the real wait, so code that pauses through here need
    // not take real time.
    if (m_sleeper)
        return m_sleeper(seconds);
    return QCoro::sleepFor(std::chrono::milliseconds(qint64(seconds * 1000)));
}

void OrvaneService::setIsMonitoring(bool monitoring)
{
    if (m_isMonitoring == monitoring)
        return;
    m_isMonitoring = monitoring;
    Q_EMIT isMonitoringChanged();
}

// With onlyWhenUnset a start time already known is kept, which lets repeated checks call this
// without resetting the uptime. A time reported by the gateway wins in either case. Afterwards
// m_startTime is set on each path, and checkStatus relies on that.
void OrvaneService::markStarted(bool onlyWhenUnset)
{
    // A gateway up before the app started says since when it runs.
    if (m_reportedStartTime) {
        m_startTime = m_reportedStartTime;
        return;
    }
    if (!onlyWhenUnset || !m_startTime)
        m_startTime = now();
}

void OrvaneService::clearStartTime()
{
    m_startTime.reset();
}

QString OrvaneService::launchAgentPlistPath()
{
    return HomeDirectory::filePath(QStringLiteral("Library/LaunchAgents/ai.orvane.gateway.plist"));
}

bool OrvaneService::isLaunchAgentInstalled()
{
    return QFileInfo::exists(launchAgentPlistPath());
}

QString OrvaneService::portInUseMessage() const
{
    return QStringLiteral("Gateway port %1 is in use by another program").arg(m_port);
}

QString OrvaneService::foreignGatewayMessage() const
{
    const QString holder = m_foreignGateway ? m_foreignGateway->description() : QString();
    if (holder.isEmpty())
        return I18n::t(QStringLiteral("dashboard.status.foreignGateway")).arg(m_port);
    // The port is filled in first and the holder second, so a percent sign in the holder's
    // description is not taken for a placeholder.
    return I18n::t(QStringLiteral("dashboard.status.foreignGatewayNamed")).arg(m_port).arg(holder);
}

std::optional<QString> OrvaneService::configuredGatewayToken()
{
    QFile file(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A missing level or unparsable file turns into an empty object, so the chain ends in a value
    // that is not a string and gives no token. The file is read on each call, so a changed token
    // is picked up.
    const QJsonValue token = QJsonDocument::fromJson(file.readAll())
                                 .object()
                                 .value(QStringLiteral("gateway"))
                                 .toObject()
                                 .value(QStringLiteral("auth"))
                                 .toObject()
                                 .value(QStringLiteral("token"));
    return token.isString() && !token.toString().isEmpty() ? std::optional(token.toString()) : std::nullopt;
}

QCoro::Task<std::optional<PortHolder>> OrvaneService::lookUpPortHolder(int port)
{
    if (m_portHolderLookup)
        return m_portHolderLookup(port);
    // The last holder's pid is passed along as a hint. It is read here, on the calling thread,
    // before the lookup moves to a worker.
    const std::optional<qint64> likelyPid = m_gatewayHolder ? m_gatewayHolder->pid : std::nullopt;
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine frame, while captures would be gone with the temporary lambda.
    return [](int port, std::optional<qint64> likelyPid) -> QCoro::Task<std::optional<PortHolder>> {
        QFuture<std::optional<PortHolder>> lookup = QtConcurrent::run(&PortHolder::ofListeningPort, port, likelyPid);
        co_return co_await lookup;
    }(port, likelyPid);
}

void OrvaneService::reportForeignGateway()
{
    // This must be read before setForeignGateway changes it. The log and the warning then appear
    // when the state begins, not on each later check that finds the same thing.
    const bool changed = !m_foreignGateway;
    setForeignGateway(m_gatewayHolder.value_or(PortHolder{}));
    const QString message = foreignGatewayMessage();
    setLastError(message);
    if (changed) {
        addLog(QStringLiteral("Failed: ") + message);
        PhaseLog("Service").warning(QStringLiteral("gateway_port_foreign"),
                                    {{QStringLiteral("port"), QString::number(m_port)},
                                     {QStringLiteral("holder"), m_gatewayHolder ? m_gatewayHolder->description() : QStringLiteral("unknown")},
                                     {QStringLiteral("owner"), m_gatewayOwnerReason}});
    }
}

// Until the gateway's own report names its address, the port written in the
// core's configuration is the one to probe, not the default.
void OrvaneService::adoptConfiguredPort()
{
    if (m_dashboardURL != initialDashboardURL())
        return;
    QFile file(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonValue port =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("gateway")).toObject().value(QStringLiteral("port"));
    // JSON numbers are doubles, so the comparison turns down a fraction such as 8080.5, and the
    // range test turns down 0 and 70000.
    if (port.isDouble() && port.toDouble() == double(port.toInt()) && port.toInt() >= 1 && port.toInt() <= 65535)
        setPort(port.toInt());
}

void OrvaneService::startMonitoring(double intervalSeconds)
{
    if (m_isMonitoring)
        return;
    setIsMonitoring(true);
    addLog(QStringLiteral("Started monitoring service status"));
    // The first check runs at once instead of waiting a whole interval.
    QCoro::connect(checkStatus(), this, [] { });
    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(std::chrono::milliseconds(qint64(intervalSeconds * 1000)));
    connect(m_statusTimer, &QTimer::timeout, this, [this] { QCoro::connect(statusTimerTick(), this, [] { }); });
    m_statusTimer->start();
}

// A check already under way is not cancelled and may still set the status. The timer is removed
// with deleteLater, which holds even if this is reached from its own timeout signal.
void OrvaneService::stopMonitoring()
{
    if (m_statusTimer) {
        m_statusTimer->stop();
        m_statusTimer->deleteLater();
        m_statusTimer = nullptr;
    }
    setIsMonitoring(false);
    addLog(QStringLiteral("Stopped monitoring service status"));
}

QCoro::Task<void> OrvaneService::statusTimerTick()
{
    // A slow check (hung CLI, failure-reason probes) must not pile up behind the timer.
    if (m_isTickCheckInFlight || (m_nextStatusCheckAt.isValid() && now() < m_nextStatusCheckAt))
        co_return;
    QPointer<OrvaneService> self(this);
    m_isTickCheckInFlight = true;
    co_await checkStatus();
    if (self)
        m_isTickCheckInFlight = false;
}

// Looks for a line such as `"PID" = 4242;` and requires a number above zero. A listing without
// that line means the job is known to launchd but has no process, and counts as not running.
bool OrvaneService::listingShowsRunningProcess(const std::optional<QString> &listing)
{
    if (!listing)
        return false;
    const QString lower = listing->toLower();
    if (lower.contains(QStringLiteral("could not find service")) || lower.contains(QStringLiteral("no such")))
        return false;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (const QString &rawLine : listing->split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (!line.contains(QStringLiteral("\"PID\"")))
            continue;
        const QRegularExpressionMatch match = digits.match(line);
        bool ok = false;
        if (match.hasMatch() && match.captured(0).toLongLong(&ok) > 0 && ok)
            return true;
    }
    return false;
}

// Goes from the cheapest question to the most telling one: does anything listen, does it answer as
// a gateway, is it ours, and does it take the token. Only the last answer or the lack of a need to
// ask gives PortState::Gateway. If the object dies on the way, Free is returned and the caller's
// own self check discards it.
QCoro::Task<OrvaneService::PortState> OrvaneService::probeGatewayPort()
{
    QPointer<OrvaneService> self(this);
    adoptConfiguredPort();
    const bool listening = co_await m_portProbe(m_port);
    if (!self)
        co_return PortState::Free;
    // Cleared before the health request, which sets it again if the gateway tells its uptime;
    // otherwise markStarted would use the figure of an earlier probe.
    m_reportedStartTime.reset();
    if (!listening) {
        m_tokenAcceptedBy.reset();
        co_return PortState::Free;
    }
    // A copy keeps the remaining questions on one port even if m_port changes during a suspension.
    const int port = m_port;
    // Something listens; only the gateway answers its health address.
    bool isGateway = false;
    if (m_gatewayProbe)
        isGateway = co_await m_gatewayProbe(port);
    else
        isGateway = co_await gatewayAnswersHealth(port);
    if (!self)
        co_return PortState::Free;
    if (!isGateway) {
        m_reportedStartTime.reset();
        m_tokenAcceptedBy.reset();
        co_return PortState::OtherProgram;
    }
    // A gateway answers /health alike whoever runs it: only a listener of this
    // user running this home's core is ours, and only ours is given the token.
    m_gatewayHolder = co_await lookUpPortHolder(port);
    if (!self)
        co_return PortState::Free;
    const GatewayOwnership::Verdict owner = GatewayOwnership::of(m_gatewayHolder);
    m_gatewayOwnerReason = GatewayOwnership::name(owner);
    // The environment is read only to judge; the process's other values are not ours to keep.
    if (m_gatewayHolder)
        m_gatewayHolder->environment.reset();
    if (owner != GatewayOwnership::Verdict::ours) {
        m_tokenAcceptedBy.reset();
        co_return PortState::ForeignGateway;
    }
    // Ours takes the token the app wrote; an older one of ours may not.
    // A listener that took the token once is not asked again while it stays.
    const std::optional<QString> token = configuredGatewayToken();
    // The port and token are remembered as a pair, so a change of either one asks again. Without a
    // checker or a configured token, ownership alone decides.
    if (!m_tokenCheck || !token || m_tokenAcceptedBy == std::pair(port, *token))
        co_return PortState::Gateway;
    const std::optional<bool> accepted = co_await m_tokenCheck(port, *token);
    if (!self)
        co_return PortState::Free;
    // An empty answer is not equal to false, so a check that could not decide does not make the
    // gateway foreign. It is not remembered either, and the next probe asks again.
    if (accepted == false) {
        m_tokenAcceptedBy.reset();
        m_gatewayOwnerReason = QStringLiteral("token_refused");
        co_return PortState::ForeignGateway;
    }
    if (accepted)
        m_tokenAcceptedBy = std::pair(port, *token);
    co_return PortState::Gateway;
}

QCoro::Task<bool> OrvaneService::gatewayAnswersHealth(int port)
{
    QPointer<OrvaneService> self(this);
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setProxy(QNetworkProxy::NoProxy); // loopback never goes through a proxy
    }
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(port)));
    request.setTransferTimeout(healthTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(m_network->get(request));
    co_await qCoro(reply.get()).waitForFinished();
    const QByteArray body = reply->readAll();
    // Without an HTTP reply the status attribute is empty and converts to 0, which falls outside
    // the accepted range.
    const bool isGateway = isGatewayHealthAnswer(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), body);
    if (!self)
        co_return isGateway;
    const std::optional<double> uptime = isGateway ? healthUptimeSeconds(body) : std::nullopt;
    // Turns the uptime into a start time: 90000 ms reported now gives a start 90 seconds ago.
    if (uptime)
        m_reportedStartTime = now().addMSecs(-qint64(*uptime * 1000));
    co_return isGateway;
}

std::optional<double> OrvaneService::healthUptimeSeconds(const QByteArray &body)
{
    const QJsonValue uptime = QJsonDocument::fromJson(body).object().value(QLatin1String("uptimeMs"));
    if (!uptime.isDouble())
        return std::nullopt;
    const double milliseconds = uptime.toDouble();
    // Beyond a century the figure is no uptime.
    if (!std::isfinite(milliseconds) || milliseconds < 0 || milliseconds > 100.0 * 365 * 24 * 3600 * 1000)
        return std::nullopt;
    return milliseconds / 1000.0;
}

// Another web server may answer on the port too; the gateway answers 2xx with a JSON health object.
bool OrvaneService::isGatewayHealthAnswer(int httpStatus, const QByteArray &body)
{
    if (httpStatus < 200 || httpStatus > 299)
        return false;
    // A body that is not a JSON object yields an empty one and fails. Only the presence of either
    // key counts, not its value, so a gateway that reports trouble is still recognised.
    const QJsonObject health = QJsonDocument::fromJson(body).object();
    return health.contains(QLatin1String("ok")) || health.contains(QLatin1String("status"));
}

// Paths from the launch agent come first and the error log before the output log, since the search
// stops at the first cause found. The fixed locations serve as a fallback.
QStringList OrvaneService::gatewayLogCandidates()
{
    QStringList paths;
    const LaunchAgentPlist plist = LaunchAgentPlist::read(launchAgentPlistPath());
    for (const QString &key : {QStringLiteral("StandardErrorPath"), QStringLiteral("StandardOutPath")}) {
        const std::optional<QString> value = plist.string(key);
        if (value && *value != QLatin1String("/dev/null"))
            paths.append(*value);
    }
    paths << HomeDirectory::orvaneFilePath(QStringLiteral("logs/gateway.err.log"))
          << HomeDirectory::filePath(QStringLiteral("Library/Logs/orvane/gateway.log"));
    return paths;
}

// Reads the logs before it starts any process, because each CLI probe may take up to its 15 s
// timeout. Later sources are asked only if the earlier ones gave no cause. No member is used after
// a suspension; the caller checks that the object still exists.
QCoro::Task<std::optional<QString>> OrvaneService::lastGatewayFailureReason()
{
    const QStringList candidates = gatewayLogCandidates();
    const std::optional<QString> fromLogs = co_await QtConcurrent::run(firstCauseInLogs, candidates);
    if (fromLogs)
        co_return fromLogs;
    const std::optional<QString> runtime = co_await unsupportedRuntimeComplaint();
    if (runtime)
        co_return runtime;
    const std::optional<QString> validation = co_await configValidationComplaint();
    co_return validation;
}

void OrvaneService::parseGatewayDetails(const QString &output)
{
    static const QRegularExpression address(QStringLiteral("https?://\\S+"));
    // The colon of "http:" is followed by a slash, not a digit, so the first match is the port.
    static const QRegularExpression portNumber(QStringLiteral(":(\\d+)"));
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (!line.toLower().startsWith(QStringLiteral("dashboard:")))
            continue;
        const QRegularExpressionMatch found = address.match(line);
        if (!found.hasMatch())
            continue;
        QString url = found.captured(0);
        while (!url.isEmpty() && (url.front() == QLatin1Char('/') || url.front() == QLatin1Char(' ')))
            url.remove(0, 1);
        while (!url.isEmpty() && (url.back() == QLatin1Char('/') || url.back() == QLatin1Char(' ')))
            url.chop(1);
        setDashboardURL(url);
        const QRegularExpressionMatch portMatch = portNumber.match(url);
        bool ok = false;
        const int parsed = portMatch.hasMatch() ? portMatch.captured(1).toInt(&ok) : 0;
        if (ok && parsed >= 1 && parsed <= 65535)
            setPort(parsed);
    }
}

QCoro::Task<void> OrvaneService::fetchGatewayDetailsIfDue()
{
    QPointer<OrvaneService> self(this);
    // Once the address differs from the initial one, the details are known and the CLI is not
    // asked again.
    if (m_dashboardURL != initialDashboardURL())
        co_return;
    const QDateTime current = now();
    if (m_lastDetailFetchAt.isValid() && m_lastDetailFetchAt.secsTo(current) < detailFetchIntervalSeconds)
        co_return;
    // Noted before the call, so a failed or slow attempt also waits out the interval.
    m_lastDetailFetchAt = current;
    const std::optional<QString> cli = co_await getOrvanePath();
    if (!self || !cli)
        co_return;
    const std::optional<QString> report = co_await runShellQuietly(shellQuote(*cli) + QStringLiteral(" gateway status 2>&1"), 10);
    if (self && report)
        parseGatewayDetails(*report);
}

QCoro::Task<void> OrvaneService::checkStatus()
{
    QPointer<OrvaneService> self(this);
    // Both values are taken before the first suspension: the epoch to notice an action begun
    // meanwhile, the status to tell at the end whether this check changed it.
    const quint64 epoch = m_statusEpoch;
    const ServiceStatus previous = m_status;

    const std::optional<QString> listing =
        co_await runShellQuietly(QStringLiteral("launchctl list ai.orvane.gateway 2>&1"), 5);
    if (!self)
        co_return;
    const bool processRuns = listingShowsRunningProcess(listing);
    const PortState portState = co_await probeGatewayPort();
    if (!self)
        co_return;

    std::optional<QString> reason;
    // The search for a cause can be slow, so it runs only when the port is free although a process
    // or an installed launch agent suggests a gateway should be there.
    const bool wantsReason = portState == PortState::Free && (processRuns || isLaunchAgentInstalled());
    if (wantsReason) {
        reason = co_await lastGatewayFailureReason();
        if (!self)
            co_return;
    }
    if (epoch != m_statusEpoch)
        co_return; // a start, stop or restart began meanwhile; this result is stale

    if (portState == PortState::ForeignGateway) {
        reportForeignGateway();
    } else {
        // Clearing this lets reportForeignGateway log again if a foreign gateway returns later.
        setForeignGateway(std::nullopt);
    }
    if (portState == PortState::Gateway) {
        setStatus(ServiceStatus::Running);
        // Must come before the uptime is computed, as it guarantees that m_startTime holds a
        // value.
        markStarted(true);
        if (processRuns)
            setUptime(double(m_startTime->msecsTo(now())) / 1000.0);
    } else if (portState == PortState::ForeignGateway) {
        setStatus(ServiceStatus::Error);
        setUptime(0);
        clearStartTime();
    } else if (portState == PortState::OtherProgram) {
        setStatus(ServiceStatus::Error);
        setLastError(portInUseMessage());
        setUptime(0);
        clearStartTime();
    } else if (processRuns) {
        QString message = QStringLiteral("Service process exists but gateway port %1 is not listening").arg(m_port);
        if (reason)
            message += QStringLiteral(" \u2014 ") + *reason;
        setStatus(ServiceStatus::Error);
        setLastError(message);
        setUptime(0);
        clearStartTime();
    } else {
        setStatus(ServiceStatus::Stopped);
        setUptime(0);
        clearStartTime();
        // An installed agent that is stopped shows the cause found, or clears the old error if
        // there is none. Without an agent the last error is left as it was.
        if (isLaunchAgentInstalled())
            setLastError(reason);
    }

    co_await fetchGatewayDetailsIfDue();
    // The fetch may have taken seconds, so the epoch is tested a second time. Returning here
    // leaves m_nextStatusCheckAt alone, so this check does not delay the next one.
    if (!self || epoch != m_statusEpoch)
        co_return;
    if (m_status == ServiceStatus::Running)
        setLastError(std::nullopt);

    double pauseSeconds = shortPause;
    // Five unchanged checks in a row keep the short pause and the sixth switches to the long one.
    // A changed status sets the count back to 0, so news is followed closely again.
    if (m_status == previous) {
        ++m_monitorStableTicks;
        if (m_monitorStableTicks >= stableChecksBeforeLongPause)
            pauseSeconds = longPause;
    } else {
        m_monitorStableTicks = 0;
    }
    m_nextStatusCheckAt = now().addMSecs(qint64(pauseSeconds * 1000));
}
