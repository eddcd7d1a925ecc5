#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

// After the user stops a run: appends a "leaf" entry to the chat's core
// transcript whose target is the stopped turn's user message, so the
// transcript's active branch no longer runs through the stopped reply.
namespace StoppedRunTranscriptIsolation {

struct Policy
{
    int attempts = 20;
    std::chrono::nanoseconds interval = std::chrono::milliseconds(50);
};

struct Outcome
{
    enum class Kind { isolated, alreadyIsolated, sessionAdvanced, failed };
    Kind kind = Kind::failed;
    QString message; // why it failed

    bool operator==(const Outcome &) const = default;
};

// Waits for the core by sleeping the calling thread: call it off the main thread.
Outcome isolate(const QString &orvaneHome, const QString &sessionKey, const QString &idempotencyKey,
                const Policy &policy);

QCoro::Task<Outcome> isolateAsync(QString orvaneHome, QString sessionKey, QString idempotencyKey, Policy policy);

} // namespace StoppedRunTranscriptIsolation
