#pragma once

#include <QString>
#include <optional>

// Turns core log text or CLI output into one short line explaining why the
// gateway does not run.
class GatewayFailureReasonParser
{
public:
    // The latest line of the log that looks like a cause.
    static std::optional<QString> firstCause(const QString &logText);
    // The first line of CLI output that complains about the Node runtime.
    static std::optional<QString> unsupportedRuntimeCause(const QString &output);

    static QString present(const QString &line);
};
