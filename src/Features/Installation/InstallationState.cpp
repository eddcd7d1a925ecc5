/*
 * Keeps the wizard's values and signals a change only when a value really differs. The navigation
 * flags are derived from the step and the installing flag, but only nextStep(), goToStep() and
 * reset() recompute them, so a caller that finishes work has to clear the installing flag before
 * it moves on.
 */
#include "Features/Installation/InstallationState.h"

InstallationState::InstallationState(QObject *parent)
    : QObject(parent)
{
}

void InstallationState::setCurrentStep(InstallationStep step)
{
    if (m_currentStep == step)
        return;
    m_currentStep = step;
    emit currentStepChanged();
}

void InstallationState::setInstalling(bool installing)
{
    if (m_isInstalling == installing)
        return;
    m_isInstalling = installing;
    emit isInstallingChanged();
}

void InstallationState::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void InstallationState::setProgress(double value)
{
    if (m_progress == value)
        return;
    m_progress = value;
    emit progressChanged();
}

void InstallationState::setStatusMessage(const QString &message)
{
    if (m_statusMessage == message)
        return;
    m_statusMessage = message;
    emit statusMessageChanged();
}

// The five flags share one signal, so a listener cannot tell from it which one changed.
void InstallationState::setFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    emit installationFlagsChanged();
}

void InstallationState::setNodeInstallationRequired(bool value) { setFlag(m_nodeInstallationRequired, value); }
void InstallationState::setNodeInstallationComplete(bool value) { setFlag(m_nodeInstallationComplete, value); }
void InstallationState::setOrvaneInstallationRequired(bool value) { setFlag(m_orvaneInstallationRequired, value); }
void InstallationState::setOrvaneInstallationComplete(bool value) { setFlag(m_orvaneInstallationComplete, value); }
void InstallationState::setConfigurationComplete(bool value) { setFlag(m_configurationComplete, value); }

void InstallationState::nextStep()
{
    const auto &steps = allInstallationSteps();
    const qsizetype position = steps.indexOf(m_currentStep);
    // A step not in the list gives position -1; on Complete, 5 + 1 reaches the size of 6. Both
    // leave the step alone.
    if (position < 0 || position + 1 >= steps.size())
        return;
    setCurrentStep(steps.at(position + 1));
    updateNavigationState();
}

void InstallationState::goToStep(InstallationStepType::Value step)
{
    setCurrentStep(step);
    updateNavigationState();
}

void InstallationState::reset()
{
    // Raised before any signal goes out, so whoever compares a saved number already sees that it
    // is stale.
    ++m_generation;
    setCurrentStep(InstallationStep::Welcome);
    setInstalling(false);
    setErrorMessage(std::nullopt);
    setProgress(0);
    setStatusMessage(QString());
    setNodeInstallationRequired(false);
    setNodeInstallationComplete(false);
    setOrvaneInstallationRequired(false);
    setOrvaneInstallationComplete(false);
    setConfigurationComplete(false);
    // Runs once the step and the installing flag have settled, which leaves Welcome with no way
    // back and the way forward open.
    updateNavigationState();
}

void InstallationState::updateProgress(double value, const QString &message)
{
    setProgress(value);
    if (!message.isEmpty())
        setStatusMessage(message);
}

void InstallationState::updateNavigationState()
{
    bool canGoBack = m_currentStep != InstallationStep::Welcome && !m_isInstalling;
    bool canProceed = !m_isInstalling;
    switch (m_currentStep) {
    // Going back is barred here even when idle, for instance after a failure, while going forward
    // still follows the installing flag.
    case InstallationStep::EnvironmentCheck:
    case InstallationStep::NodeInstallation:
    case InstallationStep::OrvaneInstallation:
        canGoBack = false;
        break;
    case InstallationStep::Complete:
        canGoBack = false;
        canProceed = false;
        break;
    case InstallationStep::Welcome:
    case InstallationStep::Configuration:
        break;
    }
    // One signal serves both flags, so it goes out once if either differs.
    if (canGoBack == m_canGoBack && canProceed == m_canProceed)
        return;
    m_canGoBack = canGoBack;
    m_canProceed = canProceed;
    emit navigationChanged();
}
