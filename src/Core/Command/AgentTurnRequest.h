#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// One message to one agent of the core through `orvane agent`, waited for
// until the whole reply comes back as text.
struct AgentTurnRequest
{
    QString agentId;
    // Turns with the same session id continue one conversation.
    std::optional<QString> sessionId;
    QString message;
    // The folder the CLI runs in; its relative writes land there.
    std::optional<QString> workingDirectory;
    std::optional<QString> channel;
    // The core's own limit for the turn (--timeout), in seconds.
    std::optional<int> coreTimeoutSeconds;
    // How long the runner waits for the command.
    double runTimeoutSeconds = 0;
    // The prompt file's name is this prefix, a UUID and ".txt".
    QString promptFilePrefix;
};

// Runs one core command line and returns its trimmed output; none when the shell could not start.
using CoreCommandRunner = std::function<QCoro::Task<std::optional<QString>>(QString line, double timeoutSeconds)>;
