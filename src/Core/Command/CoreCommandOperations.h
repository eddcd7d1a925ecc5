#pragma once

#include "Core/Command/ShellResult.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// The core's command lines and the window's notices, made once by the app
// and handed to every page that runs commands and reports how they went.
struct CoreCommandOperations
{
    // Runs a core command line; an empty result when no service is there.
    std::function<QCoro::Task<ShellResult>(QString command, double timeoutSeconds)> runCommand;
    // The window's success toast and error alert.
    std::function<void(const QString &message)> showSuccess;
    std::function<void(const QString &message)> showError;
};
