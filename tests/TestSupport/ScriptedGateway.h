#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

// A WebSocket gateway on a loopback port that writes its frames by hand, so a
// test can do what a well-behaved server never would: stay silent to pings,
// send pongs nobody asked for, announce frames too large to accept, drop every
// link right after its hello.
class ScriptedGateway : public QObject
{
    Q_OBJECT

public:
    // The `res` to send for a request, or nothing to stay silent.
    using Responder = std::function<std::optional<QJsonObject>(const QJsonObject &request)>;

    ScriptedGateway();
    ~ScriptedGateway() override;

    int port() const;

    // Sent on every new link; nothing means no challenge.
    std::optional<QJsonObject> challenge;
    // Answers `connect` with a hello unless replaced.
    Responder responder;
    bool answersPings = true;
    // Closes each link as soon as its hello went out.
    bool dropsAfterHello = false;

    // Frames on the newest link.
    void send(const QJsonObject &frame);
    void sendText(const QByteArray &utf8);
    void sendPong(const QByteArray &payload = {});
    // The header of a text frame of `length` bytes, and none of its payload.
    void sendFrameHeader(quint64 length);
    // Ends the newest link without a close frame.
    void dropLink();

    QList<QJsonObject> requests(const QString &method) const;
    int connectionCount() const { return m_connections; }
    int pingCount() const { return m_pings; }
    // Status codes of the close frames clients sent.
    QList<int> closeCodes() const { return m_closeCodes; }

    static QJsonObject hello(const QJsonObject &request, const QJsonObject &payload = {});
    static QJsonObject failure(const QJsonObject &request, const QJsonValue &error);
    static QJsonObject event(const QString &name, const QJsonObject &payload);

Q_SIGNALS:
    void requestReceived(const QJsonObject &request);

private:
    struct Link
    {
        QByteArray buffer;
        bool upgraded = false;
        QByteArray message;
    };

    void accept();
    void read(QTcpSocket *socket);
    bool upgrade(QTcpSocket *socket, Link &link);
    void handleFrame(QTcpSocket *socket, int opcode, const QByteArray &payload);
    void handleText(QTcpSocket *socket, const QByteArray &text);
    static void writeFrame(QTcpSocket *socket, int opcode, const QByteArray &payload);
    static QByteArray frameHeader(int opcode, quint64 length);

    QTcpServer *m_server;
    QHash<QTcpSocket *, Link> m_links;
    QPointer<QTcpSocket> m_current;
    QList<QJsonObject> m_requests;
    QList<int> m_closeCodes;
    int m_connections = 0;
    int m_pings = 0;
};
