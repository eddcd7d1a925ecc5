#pragma once

#include "Core/Command/OrvaneService.h"
#include "Core/Command/ShellResult.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// The core's command lines and the window's notices, made once by the app
// and handed to every page that runs commands and reports how they went.
struct CoreCommandOperations
{
    // Runs a core command line; an empty result when no service is there.
    std::function<QCoro::Task<ShellResult>(QString command, double timeoutSeconds)> runCommand;
    // The window's success toast and error alert.
    std::function<void(const QString &message)> showSuccess;
    std::function<void(const QString &message)> showError;

    // A run through the service while it exists; a gone service runs nothing.
    static QCoro::Task<ShellResult> run(QPointer<OrvaneService> service, QString command, double timeoutSeconds)
    {
        if (!service)
            co_return ShellResult{};
        auto running = service->runCommandDetailed(command, timeoutSeconds);
        co_return co_await std::move(running);
    }

    static QCoro::Task<std::optional<QString>> runForOutput(QPointer<OrvaneService> service, QString command,
                                                            double timeoutSeconds)
    {
        auto running = run(std::move(service), std::move(command), timeoutSeconds);
        const ShellResult result = co_await std::move(running);
        co_return result.output;
    }
};
