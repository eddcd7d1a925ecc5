/*
 * Speaks the server side of WebSocket directly over TCP sockets. Bytes gather in a buffer for each
 * link, first until the HTTP upgrade is complete and then until a whole frame is there. Text
 * messages are recorded, announced by a signal and given to the responder, whose reply goes back
 * on the same link. The send functions write to the link upgraded last instead. Everything runs
 * from socket signals, so the owning thread needs a running event loop.
 */
#include "ScriptedGateway.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

namespace {

enum Opcode { continuationFrame = 0x0, textFrame = 0x1, closeFrame = 0x8, pingFrame = 0x9, pongFrame = 0xA };

// The handshake's proof that the server understood: the client's key plus the protocol's fixed
// GUID, as a Base64 SHA-1 hash. A client refuses the upgrade when it does not match.
QByteArray acceptKey(const QByteArray &key)
{
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

// Expects `name` in lower case, since only the name in the line is lowered. Trimming also removes
// the carriage return that splitting at '\n' leaves behind. Empty when the header is absent.
QByteArray headerValue(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

ScriptedGateway::ScriptedGateway()
    : m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free one, which port() then reports.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("ScriptedGateway: cannot listen");
    challenge = event(QStringLiteral("connect.challenge"), {{"nonce", "n0nce"}});
    responder = [](const QJsonObject &request) -> std::optional<QJsonObject> {
        if (request.value("method") == QLatin1String("connect"))
            return hello(request);
        return std::nullopt;
    };
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedGateway::accept);
}

ScriptedGateway::~ScriptedGateway()
{
    // The sockets are children, deleted after m_links is already gone. A disconnected signal sent
    // then would reach the lambda that uses it.
    for (QTcpSocket *socket : m_links.keys())
        QObject::disconnect(socket, nullptr, this, nullptr);
}

int ScriptedGateway::port() const
{
    return m_server->serverPort();
}

void ScriptedGateway::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_links.insert(socket, Link{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // A missing entry is how read() notices that the link has closed. The socket is still
            // emitting its signal here, so its deletion has to wait.
            m_links.remove(socket);
            socket->deleteLater();
        });
    }
}

bool ScriptedGateway::upgrade(QTcpSocket *socket, Link &link)
{
    const qsizetype end = link.buffer.indexOf("\r\n\r\n");
    // The request head may arrive in pieces; what is there stays buffered for the next read.
    if (end < 0)
        return false;
    const QByteArray head = link.buffer.left(end);
    link.buffer.remove(0, end + 4);
    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: "
                  + acceptKey(headerValue(head, "sec-websocket-key")) + "\r\n\r\n");
    link.upgraded = true;
    // Set ahead of the challenge, because send() writes to m_current.
    m_current = socket;
    ++m_connections;
    if (challenge)
        send(*challenge);
    return true;
}

void ScriptedGateway::read(QTcpSocket *socket)
{
    m_links[socket].buffer += socket->readAll();
    if (!m_links[socket].upgraded && !upgrade(socket, m_links[socket]))
        return;
    // Frames are handled one by one; a handler may close the link under us.
    while (m_links.contains(socket)) {
        // Looked up again in each round, since a handler can change m_links and leave an older
        // reference dangling.
        Link &link = m_links[socket];
        const QByteArray &bytes = link.buffer;
        if (bytes.size() < 2)
            return;
        const auto first = quint8(bytes.at(0));
        const auto second = quint8(bytes.at(1));
        // A length of 126 or 127 means the real one follows in two or eight bytes. For a masked
        // frame of 200 bytes the field holds 126, bytes 2 and 3 give 200, the mask is at 4 and the
        // payload at 8, so 208 bytes are needed.
        quint64 length = second & 0x7F;
        qsizetype at = 2;
        if (length == 126) {
            if (bytes.size() < 4)
                return;
            length = qFromBigEndian<quint16>(bytes.constData() + 2);
            at = 4;
        } else if (length == 127) {
            if (bytes.size() < 10)
                return;
            length = qFromBigEndian<quint64>(bytes.constData() + 2);
            at = 10;
        }
        const bool masked = second & 0x80;
        const qsizetype maskAt = at;
        if (masked)
            at += 4;
        // Nothing has been removed yet, so the next read starts over at this frame's header.
        if (quint64(bytes.size()) < at + length)
            return;
        QByteArray payload = bytes.mid(at, qsizetype(length));
        // The mask is read from the link's buffer, so this must come before the frame is removed
        // from it.
        if (masked) {
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload.at(i) ^ bytes.at(maskAt + i % 4));
        }
        link.buffer.remove(0, at + qsizetype(length));
        const int opcode = first & 0x0F;
        if (opcode == continuationFrame || opcode == textFrame) {
            link.message += payload;
            // The top bit marks the last fragment. The collected message is emptied before the
            // handler runs, so the next one starts from nothing.
            if (first & 0x80)
                handleText(socket, std::exchange(link.message, {}));
            continue;
        }
        handleFrame(socket, opcode, payload);
    }
}

void ScriptedGateway::handleFrame(QTcpSocket *socket, int opcode, const QByteArray &payload)
{
    if (opcode == pingFrame) {
        ++m_pings;
        if (answersPings)
            writeFrame(socket, pongFrame, payload);
    } else if (opcode == closeFrame) {
        // 1005 is the protocol's code for a close frame that carries no status.
        m_closeCodes.append(payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 1005);
        writeFrame(socket, closeFrame, payload.left(2));
        socket->disconnectFromHost();
    }
}

void ScriptedGateway::handleText(QTcpSocket *socket, const QByteArray &text)
{
    const QJsonObject request = QJsonDocument::fromJson(text).object();
    // Recorded before the signal and the responder, so both can already find it through
    // requests().
    m_requests.append(request);
    Q_EMIT requestReceived(request);
    const std::optional<QJsonObject> reply = responder ? responder(request) : std::nullopt;
    if (!reply)
        return;
    writeFrame(socket, textFrame, QJsonDocument(*reply).toJson(QJsonDocument::Compact));
    const bool isHello = request.value("method") == QLatin1String("connect") && !reply->contains("error");
    // disconnectFromHost() still sends what is waiting to be written, so the client gets its hello
    // first.
    if (isHello && dropsAfterHello)
        socket->disconnectFromHost();
}

QByteArray ScriptedGateway::frameHeader(int opcode, quint64 length)
{
    // The top bit marks a complete message. The mask bit stays clear, as it must in frames from a
    // server.
    QByteArray header(1, char(0x80 | opcode));
    // Uses the shortest form: 125 fits in the second byte, 126 takes two more bytes and 65536
    // takes eight.
    if (length < 126) {
        header.append(char(length));
    } else if (length <= 0xFFFF) {
        header.append(char(126));
        header.append(2, '\0');
        qToBigEndian<quint16>(quint16(length), header.data() + 2);
    } else {
        header.append(char(127));
        header.append(8, '\0');
        qToBigEndian<quint64>(length, header.data() + 2);
    }
    return header;
}

void ScriptedGateway::writeFrame(QTcpSocket *socket, int opcode, const QByteArray &payload)
{
    socket->write(frameHeader(opcode, quint64(payload.size())) + payload);
}

void ScriptedGateway::send(const QJsonObject &frame)
{
    sendText(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

void ScriptedGateway::sendText(const QByteArray &utf8)
{
    // m_current turns null once its socket is deleted, and sending then does nothing.
    if (m_current)
        writeFrame(m_current, textFrame, utf8);
}

void ScriptedGateway::sendPong(const QByteArray &payload)
{
    if (m_current)
        writeFrame(m_current, pongFrame, payload);
}

void ScriptedGateway::sendFrameHeader(quint64 length)
{
    if (m_current)
        m_current->write(frameHeader(textFrame, length));
}

void ScriptedGateway::dropLink()
{
    if (m_current)
        m_current->disconnectFromHost();
}

QList<QJsonObject> ScriptedGateway::requests(const QString &method) const
{
    QList<QJsonObject> matching;
    for (const QJsonObject &request : m_requests) {
        if (request.value("method").toString() == method)
            matching.append(request);
    }
    return matching;
}

QJsonObject ScriptedGateway::hello(const QJsonObject &request, const QJsonObject &payload)
{
    // An empty payload stands for the default body, so a hello with an empty one cannot be made
    // here.
    const QJsonObject body = payload.isEmpty() ? QJsonObject{{"type", "hello-ok"}, {"snapshot", QJsonObject{{"uptimeMs", 1000}}}} : payload;
    return {{"type", "res"}, {"id", request.value("id")}, {"ok", true}, {"payload", body}};
}

QJsonObject ScriptedGateway::failure(const QJsonObject &request, const QJsonValue &error)
{
    return {{"type", "res"}, {"id", request.value("id")}, {"ok", false}, {"error", error}};
}

QJsonObject ScriptedGateway::event(const QString &name, const QJsonObject &payload)
{
    return {{"type", "event"}, {"event", name}, {"payload", payload}};
}
