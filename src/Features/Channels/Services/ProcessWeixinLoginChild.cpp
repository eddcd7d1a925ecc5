#include "Features/Channels/Services/ProcessWeixinLoginChild.h"

#include "Core/Command/LoginShell.h"

#include <csignal>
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
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setChildProcessModifier([] { ::setsid(); });
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(graceMilliseconds);

    connect(&m_process, &QProcess::started, this, [this] { Q_EMIT started(m_process.processId()); });
    connect(&m_process, &QProcess::readyRead, this, [this] { Q_EMIT outputArrived(m_process.readAll()); });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Q_EMIT failedToStart(m_process.errorString());
    });
    connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus) {
        m_killTimer.stop();
        Q_EMIT ended(exitCode);
    });
    connect(&m_killTimer, &QTimer::timeout, this, [this] { signalGroup(SIGKILL); });
}

ProcessWeixinLoginChild::~ProcessWeixinLoginChild()
{
    if (!isRunning())
        return;
    m_process.disconnect(this);
    signalGroup(SIGTERM);
    if (!m_process.waitForFinished(graceMilliseconds)) {
        signalGroup(SIGKILL);
        m_process.waitForFinished(graceMilliseconds);
    }
}

void ProcessWeixinLoginChild::start()
{
    m_process.start();
}

void ProcessWeixinLoginChild::terminate()
{
    if (!isRunning())
        return;
    signalGroup(SIGTERM);
    m_killTimer.start();
}

bool ProcessWeixinLoginChild::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

// The shell leads the group it made, so the group's id is its process id.
void ProcessWeixinLoginChild::signalGroup(int signal) const
{
    const qint64 leader = m_process.processId();
    if (leader > 0)
        ::kill(-pid_t(leader), signal);
}
