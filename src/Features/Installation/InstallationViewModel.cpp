#include "Features/Installation/InstallationViewModel.h"

#include "Features/Installation/InstallationState.h"

InstallationViewModel::InstallationViewModel(InstallationState *installationState, QObject *systemEnvironment,
                                             CommandExecutor *commandExecutor, OrvaneService *orvaneService,
                                             QObject *parent)
    : QObject(parent)
    , m_installationState(installationState)
    , m_systemEnvironment(systemEnvironment)
    , m_commandExecutor(commandExecutor)
    , m_orvaneService(orvaneService)
{
}
