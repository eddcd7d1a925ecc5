#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The first-run wizard's step and navigation flags.
class InstallationState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(Step currentStep READ currentStep WRITE setCurrentStep NOTIFY currentStepChanged)
    Q_PROPERTY(bool isInstalling READ isInstalling NOTIFY isInstallingChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY navigationChanged)
    Q_PROPERTY(bool canProceed READ canProceed NOTIFY navigationChanged)

public:
    enum Step { Welcome, EnvironmentCheck, NodeInstallation, OrvaneInstallation, Configuration, Complete };
    Q_ENUM(Step)

    explicit InstallationState(QObject *parent = nullptr);

    Step currentStep() const { return m_currentStep; }
    // Does not recompute the navigation flags; see updateNavigationState().
    void setCurrentStep(Step step);
    bool isInstalling() const { return m_isInstalling; }
    bool canGoBack() const { return m_canGoBack; }
    bool canProceed() const { return m_canProceed; }

    Q_INVOKABLE void goToStep(Step step);
    Q_INVOKABLE void updateNavigationState();

Q_SIGNALS:
    void currentStepChanged();
    void isInstallingChanged();
    void navigationChanged();

private:
    Step m_currentStep = Welcome;
    bool m_isInstalling = false;
    bool m_canGoBack = false;
    bool m_canProceed = true;
};
