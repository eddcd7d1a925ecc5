#pragma once

#include "Core/Install/NodeInfo.h"
#include "Core/Install/SystemEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

class CommandExecutor;
class InstallationState;
class NodeInstaller;
class OrvaneInstaller;
class OrvaneService;

Q_MOC_INCLUDE("Core/Install/NodeInstaller.h")
Q_MOC_INCLUDE("Core/Install/OrvaneInstaller.h")
Q_MOC_INCLUDE("Features/Installation/InstallationState.h")

// Drives the first-run wizard: runs the environment check, the two
// installations, the saving of the first gateway settings and the first
// gateway start, writing the outcome of each into the shared state. Its
// operations never fail outward: a failure becomes the state's error text,
// or gatewayError for the start.
class InstallationViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(InstallationState *installationState READ installationState CONSTANT)
    Q_PROPERTY(SystemEnvironment *systemEnvironment READ systemEnvironment CONSTANT)
    Q_PROPERTY(NodeInstaller *nodeInstaller READ nodeInstaller CONSTANT)
    Q_PROPERTY(OrvaneInstaller *orvaneInstaller READ orvaneInstaller CONSTANT)
    Q_PROPERTY(QString bundledNodeVersion READ bundledNodeVersion CONSTANT)
    Q_PROPERTY(QString gatewayAuthToken READ gatewayAuthToken WRITE setGatewayAuthToken NOTIFY gatewayAuthTokenChanged)
    Q_PROPERTY(bool canSaveConfiguration READ canSaveConfiguration NOTIFY canSaveConfigurationChanged)
    // A token typed but shorter than the gateway takes; its message shows beside the field.
    Q_PROPERTY(bool gatewayAuthTokenTooShort READ gatewayAuthTokenTooShort NOTIFY gatewayAuthTokenChanged)
    Q_PROPERTY(bool gatewayStarting READ gatewayStarting NOTIFY gatewayStateChanged)
    Q_PROPERTY(bool gatewayStarted READ gatewayStarted NOTIFY gatewayStateChanged)
    Q_PROPERTY(QString gatewayError READ gatewayErrorText NOTIFY gatewayStateChanged)
    Q_PROPERTY(bool hasGatewayError READ hasGatewayError NOTIFY gatewayStateChanged)
    // The last environment check failed on the free disk space.
    Q_PROPERTY(bool diskSpaceRequirementFailed READ diskSpaceRequirementFailed NOTIFY failedRequirementsChanged)

public:
    using Outcome = std::expected<void, QString>;

    // The work behind the steps. The constructor wires the real probe,
    // installers and gateway controller; tests swap in their own.
    struct Operations
    {
        std::function<QCoro::Task<void>()> detectNode;
        std::function<QCoro::Task<void>()> detectOrvane;
        std::function<std::optional<NodeInfo>()> nodeInfo;
        std::function<bool()> hasOrvane;
        std::function<SystemEnvironment::Requirements()> checkRequirements;
        std::function<QCoro::Task<Outcome>()> installNode;
        std::function<QCoro::Task<Outcome>()> installOrvane;
        std::function<QCoro::Task<Outcome>()> startGateway;
        // Refreshes the controller's status; true when the gateway runs.
        std::function<QCoro::Task<bool>()> gatewayIsRunning;
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> pause;
    };

    static constexpr int minimumNodeMajorVersion = 22;
    static constexpr std::chrono::milliseconds stepSettlePause{1000};
    static constexpr std::chrono::milliseconds recoveryCheckInterval{3000};
    static constexpr int recoveryChecks = 20; // a minute of checks after a failed start

    InstallationViewModel(InstallationState *installationState, SystemEnvironment *systemEnvironment,
                          CommandExecutor *commandExecutor, OrvaneService *orvaneService, QObject *parent = nullptr);
    ~InstallationViewModel() override;

    InstallationState *installationState() const { return m_installationState; }
    SystemEnvironment *systemEnvironment() const { return m_systemEnvironment; }
    NodeInstaller *nodeInstaller() const { return m_nodeInstaller; }
    OrvaneInstaller *orvaneInstaller() const { return m_orvaneInstaller; }
    QString bundledNodeVersion() const;

    QString gatewayAuthToken() const { return m_gatewayAuthToken; }
    void setGatewayAuthToken(const QString &token);
    // A save is allowed with a token that is not blank while no step runs.
    bool canSaveConfiguration() const;
    bool gatewayAuthTokenTooShort() const;
    bool gatewayStarting() const { return m_gatewayStarting; }
    bool gatewayStarted() const { return m_gatewayStarted; }
    std::optional<QString> gatewayError() const { return m_gatewayError; }
    QString gatewayErrorText() const { return m_gatewayError.value_or(QString()); }
    bool hasGatewayError() const { return m_gatewayError.has_value(); }
    bool diskSpaceRequirementFailed() const { return m_diskSpaceRequirementFailed; }
    // Fixture states for previews and screenshots of the completion page.
    void setGatewayStarted(bool started);
    void setGatewayError(const std::optional<QString> &error);

    Operations operations() const { return m_operations; }
    void setOperations(Operations operations) { m_operations = std::move(operations); }
    // Where the configuration is saved: ~/.orvane/orvane.json.
    static QString configurationPath();

    // A second call while a check of the same wizard run is under way
    // returns at once; the running check moves the wizard for both.
    QCoro::Task<void> performEnvironmentCheck();
    QCoro::Task<void> installNodeJS();
    QCoro::Task<void> installOrvane();
    QCoro::Task<void> retryCurrentStep();
    QCoro::Task<void> saveTokenAndContinue();
    QCoro::Task<void> startGateway();
    // Stops a running Node download and returns the wizard to its start;
    // results of work begun before are ignored when they arrive.
    Q_INVOKABLE void cancelInstallation();
    Q_INVOKABLE void generateRandomToken();

    // For views: start the operation above and leave it running.
    Q_INVOKABLE void beginEnvironmentCheck();
    Q_INVOKABLE void startEnvironmentCheckFromWelcome();
    Q_INVOKABLE void beginNodeInstallation();
    Q_INVOKABLE void retryNodeInstallation();
    Q_INVOKABLE void cancelNodeDownload();
    Q_INVOKABLE void beginOrvaneInstallation();
    Q_INVOKABLE void retryOrvaneInstallation();
    Q_INVOKABLE void continueToConfiguration();
    Q_INVOKABLE void beginRetryCurrentStep();
    Q_INVOKABLE void beginSaveConfiguration();
    Q_INVOKABLE void beginGatewayStart();

Q_SIGNALS:
    void gatewayAuthTokenChanged();
    void canSaveConfigurationChanged();
    void gatewayStateChanged();
    void failedRequirementsChanged();

private:
    Operations realOperations();
    // What one installer page runs: its texts, its installer and its re-detection.
    struct InstallerStep
    {
        QString startKey;
        QString failureKey;
        QString successKey;
        std::function<QCoro::Task<Outcome>()> install;
        std::function<QCoro::Task<void>()> detect;
        std::function<void()> markComplete;
    };
    QCoro::Task<bool> runInstallerStep(InstallerStep step);
    QCoro::Task<Outcome> runNodeInstaller();
    QCoro::Task<Outcome> runOrvaneInstaller();
    QCoro::Task<Outcome> startGatewayService();
    QCoro::Task<bool> refreshGatewayStatus();
    QCoro::Task<void> watchForLateGateway();

    // Marks the step busy with its first status line; returns the wizard run it belongs to.
    int beginStep(double progress, const QString &statusKey);
    void failStep(const QString &errorKey, const QString &description);
    void progress(double value, const QString &key);
    static bool isCurrent(const QPointer<InstallationViewModel> &self, int generation);
    void setGatewayStarting(bool starting);
    void setDiskSpaceRequirementFailed(bool failed);

    QPointer<InstallationState> m_installationState;
    QPointer<SystemEnvironment> m_systemEnvironment;
    NodeInstaller *m_nodeInstaller;
    OrvaneInstaller *m_orvaneInstaller;
    QPointer<OrvaneService> m_orvaneService;
    Operations m_operations;
    QString m_gatewayAuthToken;
    bool m_gatewayStarting = false;
    bool m_gatewayStarted = false;
    std::optional<QString> m_gatewayError;
    std::optional<int> m_environmentCheckGeneration;
    bool m_diskSpaceRequirementFailed = false;
};
