#pragma once

#include "Core/Command/ShellResult.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// What the channel operations run through their host: the core's command
// lines, the path of its configuration file, and the window's busy mark and
// notices.
struct ChannelsPageOperations
{
    // Runs a core command line; an empty result when no service is there.
    std::function<QCoro::Task<ShellResult>(QString command, double timeoutSeconds)> runCommand;
    std::function<QString()> configPath;
    std::function<void(bool busy)> setBusy;
    std::function<void(const QString &message)> showError;
    std::function<void(const QString &message)> showSuccess;
};
