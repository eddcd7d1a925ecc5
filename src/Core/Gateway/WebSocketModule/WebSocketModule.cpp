/*
 * Wraps a QWebSocket in C-linkage functions that pass it around as a plain QObject, so a caller
 * needs no QWebSocket type of its own. zorvathWebSocketMake() builds the socket and forwards its
 * signals to the owner; the other functions take the pointer it returned and cast it back.
 */
#include "Core/Gateway/GatewaySocketModule.h"

#include <QNetworkRequest>
#include <QWebSocket>

namespace {

// The cast is unchecked, so the pointer has to be one that zorvathWebSocketMake() returned.
QWebSocket *socketOf(QObject *socket)
{
    return static_cast<QWebSocket *>(socket);
}

} // namespace

extern "C" Q_DECL_EXPORT QObject *zorvathWebSocketMake(QObject *owner, const QString &origin, qint64 largestMessageBytes)
{
    // The owner becomes the QObject parent and deletes the socket with itself.
    auto *socket = new QWebSocket(origin, QWebSocketProtocol::VersionLatest, owner);
    // A message may arrive as one frame or several, so the message and the frame get the same
    // limit.
    socket->setMaxAllowedIncomingMessageSize(largestMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(largestMessageBytes);
    // By name: the owner's class lives in the program, which this library
    // does not link.
    QObject::connect(socket, SIGNAL(textMessageReceived(QString)), owner, SIGNAL(textMessageReceived(QString)));
    QObject::connect(socket, SIGNAL(binaryMessageReceived(QByteArray)), owner, SIGNAL(binaryMessageReceived(QByteArray)));
    QObject::connect(socket, SIGNAL(connected()), owner, SIGNAL(connected()));
    QObject::connect(socket, SIGNAL(disconnected()), owner, SIGNAL(disconnected()));
    // The error code is dropped here, since failed() takes no argument.
    QObject::connect(socket, SIGNAL(error(QAbstractSocket::SocketError)), owner, SIGNAL(failed()));
    QObject::connect(socket, SIGNAL(pong(quint64,QByteArray)), owner, SIGNAL(pong(quint64,QByteArray)));
    return socket;
}

extern "C" Q_DECL_EXPORT void zorvathWebSocketOpen(QObject *socket, const QNetworkRequest &request)
{
    socketOf(socket)->open(request);
}

extern "C" Q_DECL_EXPORT void zorvathWebSocketClose(QObject *socket, quint16 code)
{
    socketOf(socket)->close(QWebSocketProtocol::CloseCode(code));
}

extern "C" Q_DECL_EXPORT qint64 zorvathWebSocketSendText(QObject *socket, const QString &text)
{
    return socketOf(socket)->sendTextMessage(text);
}

extern "C" Q_DECL_EXPORT void zorvathWebSocketPing(QObject *socket, const QByteArray &payload)
{
    socketOf(socket)->ping(payload);
}

extern "C" Q_DECL_EXPORT QAbstractSocket::SocketState zorvathWebSocketState(const QObject *socket)
{
    return static_cast<const QWebSocket *>(socket)->state();
}
