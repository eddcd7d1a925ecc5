/*
 * Runs one child process as a coroutine, from launch through an optional time limit to its exit
 * status. Output is collected by signal handlers while the coroutine waits, and a last drain picks
 * up what is left after the wait. The handlers refer to the request and the outcome inside the
 * coroutine frame, so they must not fire once run() has returned.
 */
#include "ProcessRunner.h"

#include "SignalOrTimeout.h"

#include <QPointer>
#include <QProcess>

#include <QCoro/QCoroSignal>

#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace ProcessRunner {

namespace {

void signalGroup(QProcess &process, int signal)
{
    // A process id of 0 means nothing is running; passing it on to kill would signal the app's own
    // process group.
    const qint64 pid = process.processId();
    if (pid <= 0)
        return;
    // The child leads its own group; reach the commands it started as well.
    if (::kill(-static_cast<pid_t>(pid), signal) != 0)
        ::kill(static_cast<pid_t>(pid), signal);
}

QCoro::Task<bool> waitForExit(QProcess &process, std::chrono::milliseconds limit)
{
    // The state is checked first because a finished signal that has already been emitted will not
    // come again.
    if (process.state() == QProcess::NotRunning)
        co_return true;
    const bool finished = co_await SignalOrTimeout(&process, &QProcess::finished, limit);
    // The process may end just as the limit expires, so the state has the last word.
    co_return finished || process.state() == QProcess::NotRunning;
}

QCoro::Task<void> waitForExit(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        co_return;
    co_await qCoro(&process, &QProcess::finished);
}

// Follows the shell convention: a child ended by SIGKILL (9) gives 137, one ended by SIGTERM (15)
// gives 143.
int exitStatusOf(const QProcess &process)
{
    if (process.exitStatus() == QProcess::CrashExit)
        return 128 + process.exitCode();
    return process.exitCode();
}

} // namespace

QCoro::Task<ProcessOutcome> run(ProcessRequest request)
{
    ProcessOutcome outcome;
    auto process = std::make_unique<QProcess>();
    process->setProgram(request.program);
    process->setArguments(request.arguments);
    if (request.environment)
        process->setProcessEnvironment(*request.environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setChildProcessModifier([] { ::setpgid(0, 0); });

    QProcess *raw = process.get();
    auto drain = [raw, &outcome, &request](bool isError) {
        const QByteArray chunk = isError ? raw->readAllStandardError() : raw->readAllStandardOutput();
        if (chunk.isEmpty())
            return;
        (isError ? outcome.standardError : outcome.standardOutput).append(chunk);
        if (request.onChunk)
            request.onChunk(chunk, isError);
    };
    QObject::connect(raw, &QProcess::readyReadStandardOutput, raw, [drain] { drain(false); });
    QObject::connect(raw, &QProcess::readyReadStandardError, raw, [drain] { drain(true); });

    process->start(QIODevice::ReadOnly);
    // Reaching startLimit is no failure; the loop only looks at the state again and keeps waiting
    // while the launch is pending.
    while (raw->state() == QProcess::Starting)
        co_await SignalOrTimeout(raw, &QProcess::stateChanged, request.startLimit);
    if (raw->error() == QProcess::FailedToStart) {
        outcome.launchError = raw->errorString();
        co_return outcome;
    }
    outcome.launched = true;

    if (request.timeout) {
        // With the default graces, a 5 second timeout returns after about 17 seconds at the
        // latest: 5, then 10 after SIGTERM, then 2 after SIGKILL.
        if (!co_await waitForExit(*raw, *request.timeout)) {
            outcome.timedOut = true;
            signalGroup(*raw, SIGTERM);
            if (!co_await waitForExit(*raw, request.terminateGrace)) {
                signalGroup(*raw, SIGKILL);
                co_await waitForExit(*raw, request.killGrace);
            }
        }
    } else {
        co_await waitForExit(*raw);
    }

    drain(false);
    drain(true);
    if (raw->state() == QProcess::NotRunning) {
        outcome.exitStatus = exitStatusOf(*raw);
    } else {
        // Unkillable (uninterruptible sleep): let it finish on its own
        // rather than block here in QProcess's destructor.
        QObject::disconnect(raw, nullptr, nullptr, nullptr);
        QObject::connect(raw, &QProcess::finished, raw, &QObject::deleteLater);
        process.release();
    }
    co_return outcome;
}

} // namespace ProcessRunner
