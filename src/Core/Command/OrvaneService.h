#pragma once

#include "ForceRepairReport.h"
#include "NodeRuntimeHooks.h"
#include "Platform/PortHolder.h"
#include "SafeGatewayRepairOutcome.h"
#include "ServiceError.h"
#include "ServiceStatus.h"
#include "ShellResult.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

class CommandExecutor;
class QNetworkAccessManager;
class QTimer;
class QUrl;

// The gateway controller and the one runner of core CLI lines. Pages bind to
// its properties (status, uptime, version, port, dashboard URL, last error,
// logs) and call its control operations; the repair steps are its own.
class OrvaneService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(ServiceStatusType::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY isMonitoringChanged)
    Q_PROPERTY(double uptime READ uptime NOTIFY uptimeChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString dashboardURL READ dashboardURL NOTIFY dashboardURLChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(QStringList logs READ logs NOTIFY logsChanged)

public:
    using ShellFunction = std::function<QCoro::Task<ShellResult>(const QString &line, double timeoutSeconds)>;
    using UrlOpener = std::function<bool(const QUrl &url)>;
    using Clock = std::function<QDateTime()>;
    using Sleeper = std::function<QCoro::Task<void>(double seconds)>;
    using GatewayProbe = std::function<QCoro::Task<bool>(int port)>;
    // Whether the gateway on the port takes the token: true, false when it
    // refuses it, nothing when it does not say.
    using TokenCheck = std::function<QCoro::Task<std::optional<bool>>(int port, QString token)>;
    // Who holds a port (user, process, environment); nothing when that cannot be told.
    using PortHolderLookup = std::function<QCoro::Task<std::optional<PortHolder>>(int port)>;
    // Whether anything listens on the port.
    using PortProbe = std::function<QCoro::Task<bool>(int port)>;
    using Outcome = std::expected<void, ServiceError>;

    // What listens on the gateway port. A foreign gateway answers like ours
    // but is another user's, runs another home's core, or refuses this app's token.
    enum class PortState { Free, Gateway, ForeignGateway, OtherProgram };

    static constexpr const char *launchAgentLabel = "ai.orvane.gateway";

    static constexpr int defaultPort = 18789;
    static QString initialDashboardURL();

    explicit OrvaneService(CommandExecutor *commandExecutor, QObject *parent = nullptr);
    ~OrvaneService() override;

    ServiceStatus status() const { return m_status; }
    bool isMonitoring() const { return m_isMonitoring; }
    double uptime() const { return m_uptime; }
    QString version() const { return m_version; }
    int port() const { return m_port; }
    void setPort(int port);
    QString dashboardURL() const { return m_dashboardURL; }
    std::optional<QString> lastError() const { return m_lastError; }
    // Who holds the gateway port while a foreign gateway does (its
    // description may be empty when nobody can be named).
    std::optional<PortHolder> foreignGateway() const { return m_foreignGateway; }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    QStringList logs() const { return m_logs; }
    CommandExecutor *commandExecutor() const { return m_commandExecutor; }

    // Runner of CLI lines: the bare word orvane where a command starts is
    // replaced by the resolved CLI path. Never fails; ignores exit status.
    QCoro::Task<std::optional<QString>> runCommand(const QString &command, double timeoutSeconds);
    // The same, for callers that judge success by exit status or time-out.
    QCoro::Task<ShellResult> runCommandDetailed(const QString &command, double timeoutSeconds);
    // Any line in the login shell with the enriched PATH under a time-out.
    QCoro::Task<std::optional<QString>> runShellQuietly(const QString &command, double timeoutSeconds);
    QCoro::Task<ShellResult> runShell(const QString &command, double timeoutSeconds);

    QCoro::Task<std::optional<QString>> getOrvanePath();
    std::optional<QString> resolvedOrvanePath() const { return m_resolvedOrvanePath; }
    void setResolvedOrvanePath(const std::optional<QString> &path) { m_resolvedOrvanePath = path; }

    static QString buildEnrichedPath();
    // Where the bare CLI word starts a command outside quotes, or -1.
    static qsizetype cliWordPosition(const QString &line);
    static QString rewriteCliWord(const QString &line, const QString &cliPath);

    // Service log, dashboard, gateway logs and version.
    void addLog(const QString &message);
    void openDashboard(const std::optional<QString> &authToken);
    void openLogs();
    QCoro::Task<QStringList> readGatewayLogs(int lines);
    QCoro::Task<void> fetchVersion();
    static QString gatewayLogPath();
    static QString redactSecrets(const QString &text);

    // Gateway service control.
    QCoro::Task<Outcome> start();
    QCoro::Task<void> stop();
    QCoro::Task<Outcome> restart();
    static QString dedicatedNodePath();
    // What the dedicated Node answers to --version, trimmed; none when it is not installed or answers nothing.
    QCoro::Task<std::optional<QString>> dedicatedNodeVersion();
    static QString gatewayCommandLine(const QString &args, const QString &cli);
    void setNodeRuntimeHooks(NodeRuntimeHooks hooks) { m_nodeHooks = std::move(hooks); }

    // Status monitoring.
    void startMonitoring(double intervalSeconds);
    void stopMonitoring();
    QCoro::Task<void> checkStatus();
    QCoro::Task<void> statusTimerTick();
    QCoro::Task<PortState> probeGatewayPort();
    static bool isLaunchAgentInstalled();
    static QString launchAgentPlistPath();
    static bool listingShowsRunningProcess(const std::optional<QString> &listing);
    static bool isGatewayHealthAnswer(int httpStatus, const QByteArray &body);
    // The uptime a health answer reports ("uptimeMs"), in seconds.
    static std::optional<double> healthUptimeSeconds(const QByteArray &body);
    static QStringList gatewayLogCandidates();
    static QCoro::Task<std::optional<QString>> lastGatewayFailureReason();
    void parseGatewayDetails(const QString &output);
    QString portInUseMessage() const;
    QString foreignGatewayMessage() const;
    int monitorStableTicks() const { return m_monitorStableTicks; }
    QDateTime nextStatusCheckAt() const { return m_nextStatusCheckAt; }
    std::optional<QDateTime> startTime() const { return m_startTime; }

    // Safe repair and session isolation: the gateway is only asked for a
    // safe restart.
    QCoro::Task<std::optional<QString>> gatewayListenerPID();
    QCoro::Task<bool> waitForSafeRestartRecovery(std::optional<QString> previousPID);
    QCoro::Task<SafeGatewayRepairOutcome> safeRepairGateway();
    QCoro::Task<void> applySessionIsolationIfNeeded();

    // Emergency force repair: acts on files and processes directly.
    QCoro::Task<ForceRepairReport> forceRepairGateway();
    static constexpr qint64 gatewayLogSizeLimit = 536870912;

    // Seams for tests.
    void setGatewayKillGrace(std::chrono::milliseconds grace) { m_gatewayKillGrace = grace; }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }
    void setGatewayProbe(GatewayProbe probe) { m_gatewayProbe = std::move(probe); }
    // No check: a gateway of this user and this home is taken for ours without asking for the token.
    void setTokenCheck(TokenCheck check) { m_tokenCheck = std::move(check); }
    void setPortHolderLookup(PortHolderLookup lookup) { m_portHolderLookup = std::move(lookup); }
    // No probe: connect to the port again.
    void setPortProbe(PortProbe probe);
    void setShellRunner(ShellFunction runner) { m_shellRunner = std::move(runner); }
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    void setTerminationGraces(std::chrono::milliseconds terminateGrace, std::chrono::milliseconds killGrace);

protected:
    // The steps of the force repair, each testable on its own.
    void repairConfigFile(ForceRepairReport &report);
    void truncateOversizedLogs(ForceRepairReport &report);
    QCoro::Task<void> repairRequiredGatewaySettings(ForceRepairReport &report);
    QCoro::Task<void> forceKillGatewayProcesses(ForceRepairReport &report);
    QCoro::Task<void> reportNodeRuntimeSupport(ForceRepairReport &report);

Q_SIGNALS:
    void statusChanged();
    void isMonitoringChanged();
    void uptimeChanged();
    void versionChanged();
    void portChanged();
    void dashboardURLChanged();
    void lastErrorChanged();
    void foreignGatewayChanged();
    void logsChanged();
    void startAttemptFinished();

private:
    void adoptConfiguredPort();
    // What the dedicated Node answers, against the core's requirement.
    struct DedicatedNodeSupport
    {
        QString requirementText;
        std::optional<QString> version;
        bool isSatisfied = false;
    };

    QCoro::Task<ShellResult> runInLoginShell(const QString &command, double timeoutSeconds);
    QCoro::Task<Outcome> performStart();
    QCoro::Task<void> repairDedicatedNodeIfUnsupported();
    std::optional<NodeRuntimeRequirementCheck> nodeRuntimeRequirement() const;
    // None when the core states no requirement (or the service went away).
    QCoro::Task<std::optional<DedicatedNodeSupport>> dedicatedNodeSupport();
    QCoro::Task<bool> gatewayAnswersHealth(int port);
    QCoro::Task<void> fetchGatewayDetailsIfDue();
    QCoro::Task<void> pause(double seconds);
    QCoro::Task<bool> runWrappedStep(const QString &command);
    QCoro::Task<bool> runGatewayLifecycleCommand(QString verb, QString outputLabel, double settleSeconds);
    void markControlAction();
    void resetStatusSchedule();
    void setIsMonitoring(bool monitoring);
    void markStarted(bool onlyWhenUnset);
    void clearStartTime();
    QDateTime now() const;

    void setStatus(ServiceStatus status);
    void setUptime(double uptime);
    void setVersion(const QString &version);
    void setDashboardURL(const QString &url);
    void setLastError(const std::optional<QString> &error);
    void setForeignGateway(const std::optional<PortHolder> &holder);
    // Who holds the port, through the lookup set for tests or the kernel's tables.
    QCoro::Task<std::optional<PortHolder>> lookUpPortHolder(int port);
    // The foreign gateway's holder kept, the error set and logged.
    void reportForeignGateway();
    static std::optional<QString> configuredGatewayToken();

    ServiceStatus m_status = ServiceStatus::Unknown;
    bool m_isMonitoring = false;
    double m_uptime = 0;
    QString m_version;
    int m_port = defaultPort;
    QString m_dashboardURL;
    std::optional<QString> m_lastError;
    QStringList m_logs;

    CommandExecutor *m_commandExecutor;
    std::optional<QString> m_resolvedOrvanePath;

    ShellFunction m_shellRunner;
    UrlOpener m_urlOpener;
    std::chrono::milliseconds m_terminateGrace{10'000};
    std::chrono::milliseconds m_killGrace{2'000};

    QTimer *m_statusTimer = nullptr;
    int m_monitorStableTicks = 0;
    QDateTime m_nextStatusCheckAt;
    QDateTime m_lastDetailFetchAt;
    std::optional<QDateTime> m_startTime;
    // When the gateway came up by its last health answer; none when it said
    // nothing of it, or since a start, stop or restart began.
    std::optional<QDateTime> m_reportedStartTime;
    bool m_isStartInFlight = false;
    bool m_isTickCheckInFlight = false;
    std::optional<Outcome> m_lastStartOutcome;
    // Bumped by start, stop and restart: a status check that began before
    // one of them does not publish its stale result.
    quint64 m_statusEpoch = 0;

    NodeRuntimeHooks m_nodeHooks;
    Clock m_clock;
    Sleeper m_sleeper;
    GatewayProbe m_gatewayProbe;
    TokenCheck m_tokenCheck;
    PortHolderLookup m_portHolderLookup;
    std::optional<PortHolder> m_foreignGateway;
    // Who held the gateway port at the last probe, and why it is not ours.
    std::optional<PortHolder> m_gatewayHolder;
    QString m_gatewayOwnerReason;
    // The port and token a listener last took, while it has been listening since.
    std::optional<std::pair<int, QString>> m_tokenAcceptedBy;
    PortProbe m_portProbe;
    QNetworkAccessManager *m_network = nullptr;
    std::chrono::milliseconds m_gatewayKillGrace{3'000};
};
