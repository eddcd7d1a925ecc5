/*
 * Serves canned answers to installer tests over a real local socket. Tests fill the route table
 * first; a connection then collects its request until the headers are complete, looks up the path
 * and writes the answer. It all happens in signal handlers on the thread that owns the server, so
 * that thread must run its event loop while a client waits.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A tiny HTTP/1.0 server on 127.0.0.1 that answers GET paths from a table
// and 404 otherwise, and records every path asked for.
class LocalHttpServer : public QObject
{
public:
    LocalHttpServer()
    {
        // Port 0 lets the system pick a free one, which url() then reports.
        m_server.listen(QHostAddress::LocalHost, 0);
        // One signal may stand for several waiting connections, hence the loop.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QString url(const QString &path = {}) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void set(const QString &path, const QByteArray &body) { m_routes.insert(path, {body, body.size(), true}); }
    // Announces `declaredSize` bytes but sends only `head`, then hangs up or keeps the line open.
    void setTruncated(const QString &path, const QByteArray &head, qint64 declaredSize, bool hangUp)
    {
        m_routes.insert(path, {head, declaredSize, hangUp});
    }
    QStringList requests;

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request may come in pieces, so it is kept per socket until the blank line.
            m_buffers[socket] += socket->readAll();
            if (!m_buffers[socket].contains("\r\n\r\n"))
                return;
            // \"GET /json HTTP/1.0\" split at blanks has the path at index 1.
            const QString path = QString::fromLatin1(m_buffers[socket].split(' ').value(1));
            m_buffers.remove(socket);
            requests.append(path);
            const bool known = m_routes.contains(path);
            const QByteArray missing("<html>not found</html>");
            const Route route = m_routes.value(path, {missing, missing.size(), true});
            socket->write((known ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n") + QByteArray("Content-Length: ")
                          + QByteArray::number(route.declaredSize) + "\r\nConnection: close\r\n\r\n" + route.body);
            if (route.hangUp)
                socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    struct Route
    {
        QByteArray body;
        qint64 declaredSize = 0;
        bool hangUp = true;
    };

    QTcpServer m_server;
    QHash<QString, Route> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
