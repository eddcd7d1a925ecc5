/*
 * Installs one handler for the handled signals and a pipe that carries each signal number from
 * that handler to a socket notifier, whose slot drains the pipe, announces the signal and quits
 * the event loop. The pipe's ends are file-wide because a signal handler receives no object; the
 * instance that opened them closes them in its destructor.
 */
#include "UnixSignalQuitter.h"

#include "PhaseLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Both ends, or -1; read by the handler, so plain ints.
int pipeEnds[2] = {-1, -1};

void forwardSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    // A full pipe already holds a pending quit.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

const PhaseLog &appLog()
{
    static const PhaseLog log("App");
    return log;
}

} // namespace

UnixSignalQuitter::UnixSignalQuitter(QObject *parent) : QObject(parent)
{
    // A second instance finds the pipe open and stays inactive; its null notifier makes its
    // destructor leave the pipe and handlers alone.
    if (pipeEnds[0] != -1 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        appLog().warning(QStringLiteral("signal_quit_unavailable"));
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalQuitter::readSignals);

    struct sigaction action{};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &action, &m_previous[i]);
}

UnixSignalQuitter::~UnixSignalQuitter()
{
    if (!m_notifier)
        return;
    // The handlers go back first, since a later signal would write to a closed descriptor.
    for (size_t i = 0; i < std::size(handledSignals); ++i)
        ::sigaction(handledSignals[i], &m_previous[i], nullptr);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void UnixSignalQuitter::readSignals()
{
    char byte = 0;
    int last = 0;
    // Drains the non-blocking pipe, so signals queued together cause one quit, reported with the
    // last number.
    while (::read(pipeEnds[0], &byte, 1) == 1)
        last = byte;
    if (last == 0)
        return;
    appLog().info(QStringLiteral("quit_on_signal"), {{QStringLiteral("signal"), QString::number(last)}});
    Q_EMIT quitRequested(last);
    QCoreApplication::quit();
}
