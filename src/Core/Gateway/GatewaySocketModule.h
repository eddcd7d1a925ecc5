#pragma once

#include <QAbstractSocket>

class QByteArray;
class QNetworkRequest;
class QObject;
class QString;

// The functions of libzorvath_websocket.so, the one library that links Qt
// WebSockets. A socket it makes is a child of its owner and hands its signals
// on to the owner's signals of the same names (see GatewaySocket.h).
namespace GatewaySocketModule {

using MakeFunction = QObject *(*)(QObject *owner, const QString &origin, qint64 largestMessageBytes);
using OpenFunction = void (*)(QObject *socket, const QNetworkRequest &request);
using CloseFunction = void (*)(QObject *socket, quint16 code);
using SendTextFunction = qint64 (*)(QObject *socket, const QString &text);
using PingFunction = void (*)(QObject *socket, const QByteArray &payload);
using StateFunction = QAbstractSocket::SocketState (*)(const QObject *socket);

inline constexpr char moduleName[] = "zorvath_websocket";
inline constexpr char makeSymbol[] = "zorvathWebSocketMake";
inline constexpr char openSymbol[] = "zorvathWebSocketOpen";
inline constexpr char closeSymbol[] = "zorvathWebSocketClose";
inline constexpr char sendTextSymbol[] = "zorvathWebSocketSendText";
inline constexpr char pingSymbol[] = "zorvathWebSocketPing";
inline constexpr char stateSymbol[] = "zorvathWebSocketState";

} // namespace GatewaySocketModule
