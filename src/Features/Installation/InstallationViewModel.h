#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class CommandExecutor;
class InstallationState;
class OrvaneService;

// Drives the first-run wizard over the shared installation state.
class InstallationViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app's service container")
    Q_PROPERTY(InstallationState *installationState READ installationState CONSTANT)

public:
    InstallationViewModel(InstallationState *installationState, QObject *systemEnvironment,
                          CommandExecutor *commandExecutor, OrvaneService *orvaneService, QObject *parent = nullptr);

    InstallationState *installationState() const { return m_installationState; }

private:
    InstallationState *m_installationState;
    QObject *m_systemEnvironment;
    CommandExecutor *m_commandExecutor;
    OrvaneService *m_orvaneService;
};
