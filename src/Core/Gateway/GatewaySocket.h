#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>

class QNetworkRequest;

// A WebSocket to the gateway on loopback. Qt WebSockets lives in a library
// of the app's own beside the program, loaded with the first socket, so a
// start that opens none does not load it. Without that library a socket
// never opens: it reports `failed` once asked to open, and the loader has
// logged which file it missed.
class GatewaySocket : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 closeNormal = 1000;
    static constexpr quint16 closeGoingAway = 1001;

    GatewaySocket(const QString &origin, qint64 largestMessageBytes, QObject *parent = nullptr);

    void open(const QNetworkRequest &request);
    void close(quint16 code = closeNormal);
    // The bytes handed to the connection; 0 when none were.
    qint64 sendTextMessage(const QString &text);
    void ping(const QByteArray &payload);
    QAbstractSocket::SocketState state() const;

Q_SIGNALS:
    void textMessageReceived(const QString &text);
    void binaryMessageReceived(const QByteArray &bytes);
    void connected();
    void disconnected();
    void failed();
    void pong(quint64 elapsedMs, const QByteArray &payload);

private:
    QPointer<QObject> m_socket;
};
