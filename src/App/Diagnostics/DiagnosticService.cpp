/*
 * Stores the collaborators without taking ownership; converting them to QObject pointers here
 * needs their full types, hence the includes.
 */
#include "App/Diagnostics/DiagnosticService.h"

#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"

DiagnosticService::DiagnosticService(CommandExecutor *commandExecutor, QObject *systemEnvironment,
                                     OrvaneService *orvaneService, QObject *parent)
    : QObject(parent)
    , m_commandExecutor(commandExecutor)
    , m_systemEnvironment(systemEnvironment)
    , m_orvaneService(orvaneService)
{
}
