/*
 * A reader thread loops over four steps: wait for room, poll the descriptor, read with the mutex
 * released, append under it. The owner answers a wake with rearm and then take, and a take that
 * yields bytes signals the condition variable the loop may be sleeping on. A stop must reach the
 * loop in either sleep, so it sets a flag for the condition variable and writes to an eventfd for
 * the poll.
 */
#include "TerminalOutputReader.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// A pty hands over a few KiB a read; this is room for several.
constexpr qsizetype kReadChunkBytes = 64 * 1024;

} // namespace

TerminalOutputReader::TerminalOutputReader(int fd, qsizetype limit, std::function<void()> wake)
    : m_fd(fd)
    , m_limit(limit)
    , m_wake(std::move(wake))
    , m_stopFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // The thread starts last because run() uses the other members at once.
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("TerminalOutputReader"));
    m_thread->start();
}

TerminalOutputReader::~TerminalOutputReader()
{
    // The eventfd is closed after the wait, since the thread may be polling it until then.
    stop();
    m_thread->wait();
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

void TerminalOutputReader::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_roomFreed.notify_all();
    const uint64_t one = 1;
    if (m_stopFd >= 0 && ::write(m_stopFd, &one, sizeof one) < 0) {
        // The counter is full: a stop is already pending.
    }
}

void TerminalOutputReader::rearm()
{
    // Must come before take: bytes that arrive between the two then raise a fresh wake. The other
    // way round, bytes appended after the last take could find a wake still pending and go
    // unannounced.
    const std::lock_guard lock(m_mutex);
    m_wakePending = false;
}

QByteArray TerminalOutputReader::take(qsizetype limit)
{
    QByteArray taken;
    {
        const std::lock_guard lock(m_mutex);
        if (m_buffer.size() <= limit) {
            taken.swap(m_buffer);
        } else {
            taken = m_buffer.first(limit);
            m_buffer.remove(0, limit);
        }
    }
    if (!taken.isEmpty())
        m_roomFreed.notify_one();
    return taken;
}

bool TerminalOutputReader::hasOutput() const
{
    const std::lock_guard lock(m_mutex);
    return !m_buffer.isEmpty();
}

bool TerminalOutputReader::isFinished() const
{
    const std::lock_guard lock(m_mutex);
    return m_hungUp && m_buffer.isEmpty();
}

// False once the reader is asked to stop.
bool TerminalOutputReader::waitForRoom()
{
    std::unique_lock lock(m_mutex);
    m_roomFreed.wait(lock, [this] { return m_stopping || m_buffer.size() < m_limit; });
    return !m_stopping;
}

// False once the reader is asked to stop, or when polling fails. Without
// its stop signal the reader looks at the stop flag now and then instead.
bool TerminalOutputReader::waitForInput() const
{
    std::array<pollfd, 2> fds{pollfd{m_fd, POLLIN, 0}, pollfd{m_stopFd, POLLIN, 0}};
    const bool signalled = m_stopFd >= 0;
    for (;;) {
        // With one entry polled, fds[1].revents keeps its initial zero and the test below still
        // holds.
        const int ready = ::poll(fds.data(), signalled ? 2 : 1, signalled ? -1 : 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
            continue;
        }
        // A hang-up is read as the end of output.
        return ready > 0 && fds[1].revents == 0;
    }
}

void TerminalOutputReader::run()
{
    std::array<char, kReadChunkBytes> chunk;
    while (waitForRoom() && waitForInput()) {
        qsizetype room = 0;
        {
            const std::lock_guard lock(m_mutex);
            // With a limit of 100000 and 90000 bytes buffered, at most 10000 are read. Room is
            // above zero here, since no other thread adds to the buffer after waitForRoom.
            room = std::min(m_limit - m_buffer.size(), kReadChunkBytes);
        }
        const ssize_t count = ::read(m_fd, chunk.data(), size_t(room));
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (count <= 0)
            break;
        bool wakes = false;
        {
            const std::lock_guard lock(m_mutex);
            m_buffer.append(chunk.data(), qsizetype(count));
            // The flag's old value decides, so a run of appends wakes the owner once until rearm.
            wakes = !std::exchange(m_wakePending, true);
        }
        if (wakes)
            m_wake();
    }
    bool wakes = false;
    {
        const std::lock_guard lock(m_mutex);
        m_hungUp = true;
        wakes = !m_stopping && !std::exchange(m_wakePending, true);
    }
    if (wakes)
        m_wake();
}
