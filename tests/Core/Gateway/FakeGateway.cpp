/*
 * Runs a WebSocket server inside the test process that plays the gateway's part. A new socket
 * first gets the challenge, if one is set; each text frame from it is then recorded, signalled and
 * handed to the responder, whose reply goes back through send. The static helpers build replies
 * that carry the request's id, which lets the client match them.
 */
#include "FakeGateway.h"

#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>

FakeGateway::FakeGateway()
    : m_server(new QWebSocketServer(QStringLiteral("fake"), QWebSocketServer::NonSecureMode, this))
{
    // Port 0 lets the system pick a free port, so tests running side by side do not collide;
    // port() tells which one it was.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("FakeGateway: cannot listen");
    responder = [](const QJsonObject &request) -> std::optional<QJsonObject> {
        if (request.value("method") == QLatin1String("connect"))
            return hello(request);
        return std::nullopt;
    };
    connect(m_server, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            // send reaches the newest socket, so after a reconnect frames go to the new
            // connection.
            m_client = socket;
            ++m_connections;
            connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
                const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
                // Recorded before the responder runs, so requests() already includes the frame a
                // responder is working on.
                m_requests.append(request);
                Q_EMIT requestReceived(request);
                if (const auto reply = responder(request))
                    send(*reply);
            });
            if (challenge)
                send(*challenge);
        }
    });
}

FakeGateway::~FakeGateway() = default;

int FakeGateway::port() const
{
    return m_server->serverPort();
}

void FakeGateway::send(const QJsonObject &frame)
{
    if (m_client)
        m_client->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

QList<QJsonObject> FakeGateway::requests(const QString &method) const
{
    QList<QJsonObject> matching;
    for (const QJsonObject &request : m_requests) {
        if (request.value("method").toString() == method)
            matching.append(request);
    }
    return matching;
}

QJsonObject FakeGateway::hello(const QJsonObject &request, const QJsonObject &payload)
{
    QJsonObject body = payload;
    // An empty payload stands for the default greeting, which reports an uptime of 1000 ms.
    if (body.isEmpty())
        body = {{"type", "hello-ok"}, {"snapshot", QJsonObject{{"uptimeMs", 1000}}}};
    return answer(request, body);
}

QJsonObject FakeGateway::answer(const QJsonObject &request, const QJsonObject &payload)
{
    return {{"type", "res"}, {"id", request.value("id")}, {"ok", true}, {"payload", payload}};
}

QJsonObject FakeGateway::failure(const QJsonObject &request, const QJsonValue &error)
{
    return {{"type", "res"}, {"id", request.value("id")}, {"ok", false}, {"error", error}};
}
