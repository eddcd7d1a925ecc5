/*
 * Forwards calls to a socket object made by a separately loaded module. The constructor makes the
 * object, and the other methods pass it to functions looked up by symbol name. If the object or
 * the function is missing, open reports failure, sendTextMessage returns 0, state says
 * unconnected, and close and ping do nothing.
 */
#include "GatewaySocket.h"

#include "GatewaySocketModule.h"
#include "Platform/LazyModule.h"

#include <QNetworkRequest>

namespace {

template<typename Function>
Function moduleFunction(const char *symbol)
{
    return LazyModule::resolveAs<Function>(GatewaySocketModule::moduleName, symbol);
}

} // namespace

GatewaySocket::GatewaySocket(const QString &origin, qint64 largestMessageBytes, QObject *parent)
    : QObject(parent)
{
    // The static keeps the first lookup's result for the rest of the run, a null one included, so
    // later sockets do not repeat a failed lookup.
    static const auto make = moduleFunction<GatewaySocketModule::MakeFunction>(GatewaySocketModule::makeSymbol);
    if (make)
        m_socket = make(this, origin, largestMessageBytes);
}

void GatewaySocket::open(const QNetworkRequest &request)
{
    static const auto open = moduleFunction<GatewaySocketModule::OpenFunction>(GatewaySocketModule::openSymbol);
    // The failure is queued, so `failed` comes from the event loop after open has returned, not
    // inside the caller's own call.
    if (m_socket && open)
        open(m_socket, request);
    else
        QMetaObject::invokeMethod(this, &GatewaySocket::failed, Qt::QueuedConnection);
}

void GatewaySocket::close(quint16 code)
{
    static const auto close = moduleFunction<GatewaySocketModule::CloseFunction>(GatewaySocketModule::closeSymbol);
    if (m_socket && close)
        close(m_socket, code);
}

qint64 GatewaySocket::sendTextMessage(const QString &text)
{
    static const auto send = moduleFunction<GatewaySocketModule::SendTextFunction>(GatewaySocketModule::sendTextSymbol);
    return m_socket && send ? send(m_socket, text) : 0;
}

void GatewaySocket::ping(const QByteArray &payload)
{
    static const auto ping = moduleFunction<GatewaySocketModule::PingFunction>(GatewaySocketModule::pingSymbol);
    if (m_socket && ping)
        ping(m_socket, payload);
}

QAbstractSocket::SocketState GatewaySocket::state() const
{
    static const auto state = moduleFunction<GatewaySocketModule::StateFunction>(GatewaySocketModule::stateSymbol);
    return m_socket && state ? state(m_socket) : QAbstractSocket::UnconnectedState;
}
