#pragma once

#include <QString>

// What rewinding the core transcript past a stopped turn came to.
struct StoppedRunIsolationOutcome
{
    enum class Kind { isolated, alreadyIsolated, skippedSessionAdvanced, failed };

    Kind kind = Kind::failed;
    QString message;

    static StoppedRunIsolationOutcome of(Kind kind) { return {kind, {}}; }
    static StoppedRunIsolationOutcome failure(const QString &message) { return {Kind::failed, message}; }
};
