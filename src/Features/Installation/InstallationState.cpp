#include "Features/Installation/InstallationState.h"

InstallationState::InstallationState(QObject *parent)
    : QObject(parent)
{
}

void InstallationState::setCurrentStep(Step step)
{
    if (m_currentStep == step)
        return;
    m_currentStep = step;
    emit currentStepChanged();
}

void InstallationState::goToStep(Step step)
{
    setCurrentStep(step);
    updateNavigationState();
}

void InstallationState::updateNavigationState()
{
    bool canGoBack = m_currentStep != Welcome && !m_isInstalling;
    bool canProceed = !m_isInstalling;
    if (m_currentStep == EnvironmentCheck || m_currentStep == NodeInstallation || m_currentStep == OrvaneInstallation)
        canGoBack = false;
    if (m_currentStep == Complete) {
        canGoBack = false;
        canProceed = false;
    }
    if (canGoBack == m_canGoBack && canProceed == m_canProceed)
        return;
    m_canGoBack = canGoBack;
    m_canProceed = canProceed;
    emit navigationChanged();
}
