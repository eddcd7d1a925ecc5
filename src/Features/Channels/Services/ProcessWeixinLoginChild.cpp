/*
 * Runs a shell line as the leader of its own session and turns the process events into the signals
 * of the base class. The group id recorded at start is the target of every later signal. Ending
 * goes in two steps: terminate() sends SIGTERM and arms the timer, and killGroup() follows if the
 * group outlives the grace. The end is reported by handleFinished() or, when the shell went first,
 * by killGroup().
 */
#include "Features/Channels/Services/ProcessWeixinLoginChild.h"

#include "Core/Command/LoginShell.h"

#include <csignal>
#include <utility>
#include <unistd.h>

ProcessWeixinLoginChild::ProcessWeixinLoginChild(const QString &line, const QString &pathValue, QObject *parent)
    : WeixinLoginChild(parent)
{
    m_process.setProgram(LoginShell::path());
    m_process.setArguments({QStringLiteral("-l"), QStringLiteral("-c"), LoginShell::withPath(line, pathValue)});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), pathValue);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A command that asks for input reads end of file at once instead of waiting.
    m_process.setStandardInputFile(QProcess::nullDevice());
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed. It
    // makes the child's process id the group id that signalGroup() relies on.
    m_process.setChildProcessModifier([] { ::setsid(); });
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(graceMilliseconds);

    connect(&m_process, &QProcess::started, this, [this] {
        m_groupId = m_process.processId();
        Q_EMIT started(m_groupId);
    });
    connect(&m_process, &QProcess::readyRead, this, [this] { Q_EMIT outputArrived(m_process.readAll()); });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Q_EMIT failedToStart(m_process.errorString());
    });
    connect(&m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus) { handleFinished(exitCode); });
    connect(&m_killTimer, &QTimer::timeout, this, &ProcessWeixinLoginChild::killGroup);
}

ProcessWeixinLoginChild::~ProcessWeixinLoginChild()
{
    // Must come first: the waits below can deliver QProcess signals, and the handlers would then
    // emit from an object being destroyed.
    m_process.disconnect(this);
    if (isRunning()) {
        signalGroup(SIGTERM);
        m_process.waitForFinished(graceMilliseconds);
    }
    if (groupIsAlive())
        signalGroup(SIGKILL);
    m_process.waitForFinished(graceMilliseconds);
}

void ProcessWeixinLoginChild::start()
{
    m_process.start();
}

void ProcessWeixinLoginChild::terminate()
{
    if (!isRunning() || m_terminating)
        return;
    m_terminating = true;
    signalGroup(SIGTERM);
    m_killTimer.start();
}

bool ProcessWeixinLoginChild::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

// What the command left behind in its group still gets its grace.
void ProcessWeixinLoginChild::handleFinished(int exitCode)
{
    // If the shell exits with 0 while something it started lives on, 0 is kept here and reported
    // when the timer fires, 2000 ms after terminate().
    if (m_terminating && groupIsAlive()) {
        m_pendingEnd = exitCode;
        return;
    }
    m_killTimer.stop();
    Q_EMIT ended(exitCode);
}

void ProcessWeixinLoginChild::killGroup()
{
    signalGroup(SIGKILL);
    // Holds a value only when the shell ended before its group; taking it out keeps the same end
    // from being reported twice.
    if (const auto status = std::exchange(m_pendingEnd, std::nullopt))
        Q_EMIT ended(*status);
}

// The shell leads the group it made, so the group's id is its process id.
void ProcessWeixinLoginChild::signalGroup(int signal) const
{
    if (m_groupId > 0)
        ::kill(-pid_t(m_groupId), signal);
}

bool ProcessWeixinLoginChild::groupIsAlive() const
{
    // Signal 0 delivers nothing and only tests whether the group can still be signalled.
    return m_groupId > 0 && ::kill(-pid_t(m_groupId), 0) == 0;
}
