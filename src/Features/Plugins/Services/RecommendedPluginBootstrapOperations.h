#pragma once

#include "Core/Command/ShellResult.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// What the recommended-plugin bootstrap needs from the app: the core's
// command lines, whether the gateway runs, and whether the user agreed to
// recommended installs.
struct RecommendedPluginBootstrapOperations
{
    std::function<QCoro::Task<ShellResult>(QString command, double timeoutSeconds)> runCommand;
    std::function<bool()> isGatewayRunning;
    std::function<bool()> installApproved;
};
