#pragma once

#include "SafeGatewayRepairCoordinator.h"
#include "SessionIsolationBootstrapOutcome.h"

#include <QString>

#include <QCoro/QCoroTask>

// Brings ~/.orvane/orvane.json to the session-isolation settings and, where
// DingTalk is configured, asks the running gateway for a safe restart.
class SessionIsolationBootstrap
{
public:
    static QCoro::Task<SessionIsolationBootstrapOutcome> applyIfNeeded(QString configPath,
                                                                       SafeGatewayRepairCoordinator::RunCommand runCommand,
                                                                       SafeGatewayRepairCoordinator::WaitForRecovery waitForRecovery);
};
