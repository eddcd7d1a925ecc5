#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

struct ProcessRequest
{
    QString program;
    QStringList arguments;
    std::optional<QProcessEnvironment> environment; // none: the app's own
    std::optional<std::chrono::milliseconds> timeout; // none: wait as long as it runs
    // How long one wait for the launch lasts before its state is looked at again.
    std::chrono::milliseconds startLimit{30'000};
    // After a time-out: SIGTERM, then SIGKILL when it is still running after
    // terminateGrace, then give up waiting after killGrace.
    std::chrono::milliseconds terminateGrace{10'000};
    std::chrono::milliseconds killGrace{2'000};
    // Raw bytes as they arrive, on the main thread; isError tells the stream.
    std::function<void(const QByteArray &chunk, bool isError)> onChunk;
};

struct ProcessOutcome
{
    bool launched = false;
    QString launchError;
    QByteArray standardOutput;
    QByteArray standardError;
    int exitStatus = -1; // 128 + signal number when a signal ended it
    bool timedOut = false;

    bool succeeded() const { return launched && !timedOut && exitStatus == 0; }
};

// Runs one program without a shell. Both pipes are read while it runs (so a
// chatty program never stalls on a full pipe), stdin is /dev/null, and the
// program gets its own process group so a time-out ends its children too.
namespace ProcessRunner {
QCoro::Task<ProcessOutcome> run(ProcessRequest request);
}
