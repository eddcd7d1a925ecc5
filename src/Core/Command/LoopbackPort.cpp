#include "Core/Command/LoopbackPort.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Connected, refused, or no answer within the time-out.
std::optional<bool> connectsWithin(const sockaddr *address, socklen_t length, int timeoutMs)
{
    const int socket = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    std::optional<bool> connected = ::connect(socket, address, length) == 0;
    if (!*connected && errno == EINPROGRESS) {
        pollfd entry{socket, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        if (::poll(&entry, 1, timeoutMs) == 1)
            connected = ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        else
            connected.reset();
    }
    ::close(socket);
    return connected;
}

std::optional<bool> listensOnLoopback(int port, int timeoutMs)
{
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(quint16(port));
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::optional<bool> onV4 = connectsWithin(reinterpret_cast<const sockaddr *>(&v4), sizeof v4, timeoutMs);
    if (!onV4 || *onV4)
        return onV4;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(quint16(port));
    v6.sin6_addr = in6addr_loopback;
    return connectsWithin(reinterpret_cast<const sockaddr *>(&v6), sizeof v6, timeoutMs);
}

bool listensWithin(int port, int timeoutMs)
{
    return listensOnLoopback(port, timeoutMs).value_or(false);
}

} // namespace

// On loopback the kernel answers a connect at once, whether a listener
// accepts or the port refuses, so the answer needs no trip through the event
// loop. Only a handshake still pending, as with a full listen queue, is
// awaited on a worker, so it never holds the window.
QCoro::Task<bool> LoopbackPort::isListening(int port, std::chrono::milliseconds timeout)
{
    if (port < 1 || port > 65535)
        co_return false;
    if (const std::optional<bool> answered = listensOnLoopback(port, 0))
        co_return *answered;
    co_return co_await QtConcurrent::run(listensWithin, port, int(timeout.count()));
}
