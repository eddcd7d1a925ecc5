#include "Core/Command/LoopbackPort.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// On loopback a listener accepts and a free port refuses at once; the time-out
// only ends a handshake that hangs, as with a full listen queue.
bool connectsWithin(const sockaddr *address, socklen_t length, int timeoutMs)
{
    const int socket = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    bool connected = ::connect(socket, address, length) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd entry{socket, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        connected = ::poll(&entry, 1, timeoutMs) == 1 && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0
                    && error == 0;
    }
    ::close(socket);
    return connected;
}

bool listensOnLoopback(int port, int timeoutMs)
{
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(quint16(port));
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connectsWithin(reinterpret_cast<const sockaddr *>(&v4), sizeof v4, timeoutMs))
        return true;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(quint16(port));
    v6.sin6_addr = in6addr_loopback;
    return connectsWithin(reinterpret_cast<const sockaddr *>(&v6), sizeof v6, timeoutMs);
}

} // namespace

// The connect runs on a worker, so a hanging handshake never holds the window.
QCoro::Task<bool> LoopbackPort::isListening(int port, std::chrono::milliseconds timeout)
{
    if (port < 1 || port > 65535)
        co_return false;
    co_return co_await QtConcurrent::run(listensOnLoopback, port, int(timeout.count()));
}
