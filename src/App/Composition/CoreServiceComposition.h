#pragma once

#include "Core/Command/ShellResult.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

class CommandExecutor;
class OrvaneService;

// The service layer sits below provisioning and the string tables; hand it
// what it needs of them, and the check that a gateway on the port is ours.
void connectServiceToProvisioning(OrvaneService *service, CommandExecutor *commandExecutor);

// A service that is gone runs nothing: the result says so.
QCoro::Task<ShellResult> runCoreCommand(QPointer<OrvaneService> service, QString command, double timeoutSeconds);
