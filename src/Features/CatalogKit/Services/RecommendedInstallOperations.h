#pragma once

#include "Core/Command/ShellResult.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>

// What a recommended-install bootstrap needs from the app: the core's
// command lines, whether the gateway runs, whether the user agreed to
// recommended installs, and ways to say that it installs and how that went.
struct RecommendedInstallOperations
{
    std::function<QCoro::Task<ShellResult>(QString command, double timeoutSeconds)> runCommand;
    std::function<bool()> isGatewayRunning;
    std::function<bool()> installApproved;
    // Before the first install command of a run.
    std::function<void()> reportStarted;
    // After a run that ran install commands: display names of the entries it
    // installed and of those that failed.
    std::function<void(const QStringList &installed, const QStringList &failed)> reportOutcome;
};
