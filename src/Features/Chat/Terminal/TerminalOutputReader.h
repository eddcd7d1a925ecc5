#pragma once

#include <QByteArray>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

// Reads a pseudo-terminal's output on a thread of its own, so the terminal
// is drained while the window's thread parses and draws what came before: a
// program that floods it never waits on the panel's painting. What was read
// waits in a buffer of at most `limit` bytes; a full buffer stops the reading
// (and so the program) until the buffer is taken from.
//
// Only the buffer and its flags (output ended, wake pending, stopping) cross
// threads, all under one mutex. The reader thread only reads the descriptor; writes to it stay with
// the owner. `wake` runs on the reader thread when bytes arrive or the output
// ends, once until the owner calls `rearm`; it must only post to the owner's
// thread.
class TerminalOutputReader
{
public:
    TerminalOutputReader(int fd, qsizetype limit, std::function<void()> wake);
    // Stops the thread and waits for it; the descriptor stays open.
    ~TerminalOutputReader();
    TerminalOutputReader(const TerminalOutputReader &) = delete;
    TerminalOutputReader &operator=(const TerminalOutputReader &) = delete;

    // Lets the next bytes read wake the owner again: called as the owner
    // starts taking, so however many pieces it takes, one wake waits at most.
    void rearm();
    // Up to `limit` bytes of what was read, oldest first.
    QByteArray take(qsizetype limit);
    bool hasOutput() const;
    // The terminal closed (the shell exited) and everything read was taken.
    bool isFinished() const;

private:
    void run();
    bool waitForRoom();
    bool waitForInput() const;
    void stop();

    const int m_fd;
    const qsizetype m_limit;
    const std::function<void()> m_wake;
    int m_stopFd = -1;

    mutable std::mutex m_mutex;
    std::condition_variable m_roomFreed;
    QByteArray m_buffer;
    bool m_hungUp = false;
    bool m_wakePending = false;
    bool m_stopping = false;

    std::unique_ptr<QThread> m_thread;
};
