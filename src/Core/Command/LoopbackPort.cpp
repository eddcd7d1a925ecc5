#include "Core/Command/LoopbackPort.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <QCoro/QCoroAbstractSocket>

namespace {

QCoro::Task<bool> accepts(QHostAddress address, int port, std::chrono::milliseconds timeout)
{
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    const bool connected = co_await qCoro(socket).connectToHost(address, quint16(port), QIODevice::ReadWrite, timeout);
    socket.abort();
    co_return connected;
}

} // namespace

QCoro::Task<bool> LoopbackPort::isListening(int port, std::chrono::milliseconds timeout)
{
    if (port < 1 || port > 65535)
        co_return false;
    if (co_await accepts(QHostAddress(QHostAddress::LocalHost), port, timeout))
        co_return true;
    co_return co_await accepts(QHostAddress(QHostAddress::LocalHostIPv6), port, timeout);
}
