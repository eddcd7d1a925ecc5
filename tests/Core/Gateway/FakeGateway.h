#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWebSocket;
class QWebSocketServer;

// A scriptable gateway on a loopback port: it records every frame a client
// sends and answers through `responder`, so tests can shape any exchange.
class FakeGateway : public QObject
{
    Q_OBJECT

public:
    // Returns the `res` to send for a request, or nothing to stay silent.
    using Responder = std::function<std::optional<QJsonObject>(const QJsonObject &request)>;

    FakeGateway();
    ~FakeGateway() override;

    int port() const;
    // Sent on every new socket; nothing means no challenge.
    std::optional<QJsonObject> challenge = QJsonObject{{"type", "event"}, {"event", "connect.challenge"}, {"payload", QJsonObject{{"nonce", "n0nce"}}}};
    Responder responder;

    void send(const QJsonObject &frame);
    QList<QJsonObject> requests(const QString &method) const;
    int connectionCount() const { return m_connections; }

    static QJsonObject hello(const QJsonObject &request, const QJsonObject &payload = {});
    static QJsonObject answer(const QJsonObject &request, const QJsonObject &payload);
    static QJsonObject failure(const QJsonObject &request, const QJsonValue &error);

Q_SIGNALS:
    void requestReceived(const QJsonObject &request);

private:
    QWebSocketServer *m_server;
    QPointer<QWebSocket> m_client;
    QList<QJsonObject> m_requests;
    int m_connections = 0;
};
