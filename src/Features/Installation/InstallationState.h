#pragma once

#include "Features/Installation/InstallationStep.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The one record of the first-run wizard: the step on screen, whether its
// work runs, that work's progress and status line, the last error, the
// navigation flags and which installations are needed and done. It keeps
// values only; the installation view model does the work.
class InstallationState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(InstallationStepType::Value currentStep READ currentStep NOTIFY currentStepChanged)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY isInstallingChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorMessageChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool canProceed READ canProceed NOTIFY navigationChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY navigationChanged)
    Q_PROPERTY(bool nodeInstallationRequired READ nodeInstallationRequired NOTIFY installationFlagsChanged)
    Q_PROPERTY(bool nodeInstallationComplete READ nodeInstallationComplete NOTIFY installationFlagsChanged)
    Q_PROPERTY(bool orvaneInstallationRequired READ orvaneInstallationRequired NOTIFY installationFlagsChanged)
    Q_PROPERTY(bool orvaneInstallationComplete READ orvaneInstallationComplete NOTIFY installationFlagsChanged)
    Q_PROPERTY(bool configurationComplete READ configurationComplete NOTIFY installationFlagsChanged)

public:
    explicit InstallationState(QObject *parent = nullptr);

    InstallationStep currentStep() const { return m_currentStep; }
    // Moves without recomputing the navigation flags; see goToStep().
    void setCurrentStep(InstallationStep step);
    bool isInstalling() const { return m_isInstalling; }
    // Leaves the navigation flags as they are until the next move.
    void setInstalling(bool installing);
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QString errorText() const { return m_errorMessage.value_or(QString()); }
    bool hasError() const { return m_errorMessage.has_value(); }
    void setErrorMessage(const std::optional<QString> &message);
    double progress() const { return m_progress; }
    QString statusMessage() const { return m_statusMessage; }
    bool canProceed() const { return m_canProceed; }
    bool canGoBack() const { return m_canGoBack; }

    bool nodeInstallationRequired() const { return m_nodeInstallationRequired; }
    void setNodeInstallationRequired(bool value);
    bool nodeInstallationComplete() const { return m_nodeInstallationComplete; }
    void setNodeInstallationComplete(bool value);
    bool orvaneInstallationRequired() const { return m_orvaneInstallationRequired; }
    void setOrvaneInstallationRequired(bool value);
    bool orvaneInstallationComplete() const { return m_orvaneInstallationComplete; }
    void setOrvaneInstallationComplete(bool value);
    bool configurationComplete() const { return m_configurationComplete; }
    void setConfigurationComplete(bool value);

    // Counts resets, so work begun before one can tell that its result is stale.
    int generation() const { return m_generation; }

    // Forward by one step; nothing on the last one.
    void nextStep();
    Q_INVOKABLE void goToStep(InstallationStepType::Value step);
    // Back to the first step with every value cleared.
    void reset();
    // An empty message keeps the status line.
    void updateProgress(double value, const QString &message);

Q_SIGNALS:
    void currentStepChanged();
    void isInstallingChanged();
    void errorMessageChanged();
    void progressChanged();
    void statusMessageChanged();
    void navigationChanged();
    void installationFlagsChanged();

private:
    void updateNavigationState();
    void setFlag(bool &flag, bool value);
    void setStatusMessage(const QString &message);
    void setProgress(double value);

    InstallationStep m_currentStep = InstallationStep::Welcome;
    bool m_isInstalling = false;
    std::optional<QString> m_errorMessage;
    double m_progress = 0;
    QString m_statusMessage;
    bool m_canProceed = true;
    bool m_canGoBack = false;
    bool m_nodeInstallationRequired = false;
    bool m_nodeInstallationComplete = false;
    bool m_orvaneInstallationRequired = false;
    bool m_orvaneInstallationComplete = false;
    bool m_configurationComplete = false;
    int m_generation = 0;
};
