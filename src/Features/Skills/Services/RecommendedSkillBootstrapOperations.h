#pragma once

#include "Core/Command/ShellResult.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

// What the recommended-skill bootstrap needs from the app: the core's
// command lines, whether the gateway runs, whether the user agreed to
// recommended installs, and a way to say which skills it installed.
struct RecommendedSkillBootstrapOperations
{
    std::function<QCoro::Task<ShellResult>(QString command, double timeoutSeconds)> runCommand;
    std::function<bool()> isGatewayRunning;
    std::function<bool()> installApproved;
    std::function<void(const QStringList &installedNames)> reportInstalled;
};
