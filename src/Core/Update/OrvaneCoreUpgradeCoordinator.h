#pragma once

#include "OrvaneCoreSwapBackup.h"
#include "OrvaneCoreUpgradeError.h"
#include "OrvaneCoreUpgradeFailureMemory.h"
#include "OrvaneCoreUpgradePhase.h"
#include "OrvaneCoreUpgradePlan.h"

#include "Core/Install/NodeRuntimeRequirement.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

#include <QCoro/QCoroTask>

class CommandExecutor;
class OrvaneService;
class QNetworkAccessManager;
class QSettings;

// Keeps the installed core at the version shipped with the app. Once per
// launch it decides from the running core's version and the gateway's
// health whether to swap, and a swap runs behind a backup and an in-flight
// marker, rolling back and remembering the failure for a day when the new
// core does not come up. Its trace is ~/.orvane/core-upgrade.log.
class OrvaneCoreUpgradeCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString log READ log NOTIFY logChanged)

public:
    // Every wait of the upgrade; tests shorten them.
    struct Timings
    {
        std::chrono::milliseconds idleWindow{60'000};
        std::chrono::milliseconds readinessBudget{300'000};
        std::chrono::milliseconds readinessPollInterval{5'000};
        std::chrono::milliseconds recoveryGrace{60'000};
        std::chrono::milliseconds recoveryPollInterval{5'000};
        std::chrono::milliseconds healthProbeTimeout{4'000};
        std::chrono::milliseconds commandTimeout{120'000};
        std::chrono::milliseconds gatewayInstallTimeout{300'000};
    };

    // The staged gate's combined output, and whether it could run at all.
    struct StagedGateResult
    {
        std::optional<QString> output;
        bool ran = false;
    };

    static constexpr int defaultGatewayPort = 18789;
    static constexpr qint64 failureMemorySeconds = 86'400;
    static constexpr int keptBackupRoots = 3;
    static inline const QString failureMemoryKey = QStringLiteral("orvaneCoreUpgradeFailure");

    OrvaneCoreUpgradeCoordinator(CommandExecutor *commandExecutor, OrvaneService *orvaneService,
                                 QObject *parent = nullptr);
    ~OrvaneCoreUpgradeCoordinator() override;

    OrvaneCoreUpgradePhase state() const { return m_state; }
    double progress() const { return m_progress; }
    QString log() const { return m_log; }
    std::optional<OrvaneCoreUpgradePlan> lastPlan() const { return m_lastPlan; }
    bool isRunning() const { return m_isRunning; }
    bool hasAttemptedThisLaunch() const { return m_didAttemptThisLaunch; }

    QCoro::Task<void> ensureBundledCoreIsCurrent(bool force);

    void setTimings(const Timings &timings) { m_timings = timings; }
    // An ini file in place of the app's settings for the failure memory.
    void setUserDefaultsFile(const QString &path) { m_userDefaultsFile = path; }

    QString npmGlobalNodeModulesDir() const;
    QString npmGlobalBinDir() const;
    QString shellPathPrefix() const;
    static QString currentAppVersion();
    static QString describeLaunchctl(const std::optional<QString> &output, int quietCode, const QString &quietMeaning);
    static bool itemExistsIncludingSymlink(const QString &path);

    // One line in the login shell with our folders in front of PATH. Every
    // line has a time-out that ends its process group.
    QCoro::Task<OrvaneCoreUpgradeResult<QString>> runShell(QString line);
    QCoro::Task<OrvaneCoreUpgradeResult<QString>> runShell(QString line, std::chrono::milliseconds timeout);

Q_SIGNALS:
    void isRunningChanged();
    void stateChanged();
    void progressChanged();
    void logChanged();
    void lastPlanChanged();

protected:
    // The steps of the flow, in the order it calls them.
    virtual QCoro::Task<void> recoverFromInterruptedUpgradeIfNeeded();
    virtual QCoro::Task<std::optional<QString>> runningOrvaneVersion();
    virtual QCoro::Task<bool> gatewayIsServing();
    virtual QCoro::Task<OrvaneCoreUpgradeResult<void>>
    ensureNodeSatisfiesRequirement(std::optional<NodeRuntimeRequirement> requirement);
    virtual OrvaneCoreUpgradeResult<QString> bundledCoreBundleURL(const QString &name) const;
    virtual QCoro::Task<OrvaneCoreUpgradeResult<QString>> extractBundleToStaging(QString bundlePath);
    virtual QCoro::Task<OrvaneCoreUpgradeResult<void>> verifyStagedCore(QString stagedPrefix, QString expectedVersion);
    virtual QCoro::Task<StagedGateResult> stagedCorePrecheck(QString stagedPrefix);
    virtual QCoro::Task<void> stopGatewayIfRunning();
    virtual OrvaneCoreUpgradeResult<OrvaneCoreSwapBackup> swapStagedOrvaneIntoPlace(const QString &stagedPrefix);
    virtual QCoro::Task<OrvaneCoreUpgradeResult<void>> installGateway();
    virtual QCoro::Task<void> runPostUpgradeDoctor();
    virtual QCoro::Task<void> ensureGatewayProcessAfterInstall();
    virtual QCoro::Task<OrvaneCoreUpgradeResult<void>> waitForGatewayReady(std::chrono::milliseconds budget);
    virtual OrvaneCoreUpgradeResult<void> removeBackupIfPossible(const OrvaneCoreSwapBackup &backup);
    virtual QCoro::Task<void> rollback(OrvaneCoreSwapBackup backup);

    // Probes.
    QCoro::Task<std::optional<QString>> runningCoreVersionFromListeningProcess();
    int gatewayPort() const;
    QCoro::Task<std::optional<qint64>> launchdGatewayPid();

    // Staging.
    QCoro::Task<std::optional<QString>> installedDedicatedNodeVersion();
    static OrvaneCoreUpgradeResult<void> prepareEmptyDirectory(const QString &folder);

    // Swap, marker, restore.
    QCoro::Task<void> unloadLaunchAgentForSwap();
    QCoro::Task<void> reloadLaunchAgentIfNeeded();
    // False when an item could not be put back.
    bool restoreOrvaneFiles(const OrvaneCoreSwapBackup &backup);
    void restoreConfigIfNeeded(const OrvaneCoreSwapBackup &backup);
    void writeInflightMarker(const QString &target, const QString &backupRoot);
    void clearInflightMarker();
    void pruneBackupRoots();

    // Failure memory.
    void recordFailure(const QString &target);
    std::optional<OrvaneCoreUpgradeFailureMemory> loadFailureMemory() const;
    void removeFailureMemory();

    void appendLog(const QString &message);
    void setState(const OrvaneCoreUpgradePhase &state);
    void setProgress(double progress);
    QString homePath() const;
    QString stagingDirectory() const;
    QString backupsDirectory() const;
    QString inflightMarkerPath() const;
    QString dedicatedNodePath() const;
    QCoro::Task<void> sleepFor(std::chrono::milliseconds duration);

    CommandExecutor *m_commandExecutor;
    QPointer<OrvaneService> m_orvaneService;
    Timings m_timings;

private:
    QCoro::Task<void> performUpgradeBody(bool force);
    // The flow after the plan; ends the run itself.
    QCoro::Task<void> upgrade(std::optional<QString> runningVersion, QString target, QString bundleName,
                              std::optional<NodeRuntimeRequirement> nodeRequirement);
    QCoro::Task<bool> gateBlocks(QString stagedPrefix, QString target);
    QCoro::Task<void> failAfterSwap(OrvaneCoreUpgradeError error, QString target, OrvaneCoreSwapBackup backup);
    bool failureMemoryRefuses(const QString &target);
    void failGenerally(const OrvaneCoreUpgradeError &error);
    void finishInterruptedUpgradeAsHealthy(const QString &target);
    void end();
    QCoro::Task<OrvaneCoreUpgradeResult<QString>> runLoginShellLine(QString line, QString pathValue,
                                                                   std::chrono::milliseconds timeout);
    void setRunning(bool running);

    OrvaneCoreUpgradePhase m_state;
    double m_progress = 0;
    QString m_log;
    std::optional<OrvaneCoreUpgradePlan> m_lastPlan;
    bool m_isRunning = false;
    bool m_didAttemptThisLaunch = false;
    QString m_userDefaultsFile;
    QNetworkAccessManager *m_network = nullptr;
};
