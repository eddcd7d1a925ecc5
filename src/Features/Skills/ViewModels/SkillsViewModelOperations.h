#pragma once

#include "Core/Command/ShellResult.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// What the skills view model needs from its host: the core's command lines
// and the host's success toast and error alert.
struct SkillsViewModelOperations
{
    // Runs a command line in the login shell; an empty result when no service is there.
    std::function<QCoro::Task<ShellResult>(QString command, double timeoutSeconds)> runCommand;
    std::function<void(const QString &message)> notifySuccess;
    std::function<void(const QString &message)> notifyError;
};
