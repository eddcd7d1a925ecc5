/*
 * Holds the state an installer step publishes and signals its changes. Derived classes write it
 * through the protected setters, while pages read the properties.
 */
#include "InstallStepState.h"

#include "Core/Install/InstallerLog.h"

InstallStepState::InstallStepState(QObject *parent)
    : QObject(parent)
{
}

void InstallStepState::appendLog(const QString &message)
{
    m_installationLog += installerLogLine(message);
    emit installationLogChanged();
}

void InstallStepState::clearLog()
{
    m_installationLog.clear();
    emit installationLogChanged();
}

void InstallStepState::setStatus(const QString &status)
{
    if (m_installationStatus == status)
        return;
    m_installationStatus = status;
    emit installationStatusChanged();
}

void InstallStepState::setProgress(double progress)
{
    // qFuzzyCompare is relative and fails against zero, so both sides are shifted: 0 and 0 compare
    // as 1 and 1.
    if (qFuzzyCompare(m_progress + 1, progress + 1))
        return;
    m_progress = progress;
    emit progressChanged();
}

void InstallStepState::setInstalling(bool installing)
{
    if (m_isInstalling == installing)
        return;
    m_isInstalling = installing;
    emit isInstallingChanged();
}

void InstallStepState::resetPublishedState()
{
    // The error itself is kept by the derived class, which has to clear it too.
    setProgress(0);
    setStatus({});
    clearLog();
    setInstalling(false);
}
