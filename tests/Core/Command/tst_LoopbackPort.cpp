/*
 * Tests the check for a listener on a loopback port, and above all when its answer is ready. A
 * connection that is accepted or refused at once, or a port out of range, must give a finished
 * task; only a handshake left hanging may give an unfinished one, which then ends at the time-out.
 * The listeners are real sockets on ports the system picks.
 */
#include "Core/Command/LoopbackPort.h"

#include <QHostAddress>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>

#include <QCoro/QCoroTask>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Asks the system for an unused port and closes the listener on return, so the port is free but
// not reserved. Returns 0 on failure, which loopbackAnswersAtOnce() rejects.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A descriptor for a non-blocking connect to 127.0.0.1:`port`, or -1.
int connectTo(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    return socket;
}

} // namespace

class tst_LoopbackPort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Answered before the task is returned, so a caller that awaits it goes
    // on without a turn of the event loop.
    void loopbackAnswersAtOnce_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::addColumn<bool>("listening");
        QTest::newRow("listener on 127.0.0.1") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("listener on ::1 only") << QStringLiteral("::1") << true;
        QTest::newRow("nobody listening") << QString() << false;
    }

    void loopbackAnswersAtOnce()
    {
        QFETCH(QString, listener);
        QFETCH(bool, listening);
        QTcpServer server;
        int port = freePort();
        if (!listener.isEmpty()) {
            if (!server.listen(QHostAddress(listener), 0))
                QSKIP("no such loopback address here");
            port = server.serverPort();
        }
        QVERIFY(port > 0);
        auto task = LoopbackPort::isListening(port);
        // No event loop has run since the call, so the answer must have been found inside it.
        QVERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(std::move(task)), listening);
    }

    void portOutOfRangeIsNotListening_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
        // Cut down to 16 bits, 65536 would become 0, so the range has to be checked before the
        // conversion.
        QTest::newRow("past 65535") << 65536;
    }

    void portOutOfRangeIsNotListening()
    {
        QFETCH(int, port);
        auto task = LoopbackPort::isListening(port);
        QVERIFY(task.isReady());
        QVERIFY(!QCoro::waitFor(std::move(task)));
    }

    // A listener whose queue is full leaves the handshake pending: it is
    // waited for on a worker, up to the time-out, not on the caller's thread.
    void pendingHandshakeIsAwaited()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto closeListener = qScopeGuard([listener] { ::close(listener); });
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr *>(&address), size), 0);
        // With a backlog of 0 Linux still queues one finished connection, which is the one made
        // below. The next handshake then gets no answer.
        QCOMPARE(::listen(listener, 0), 0);
        // bind() was given port 0, so the port actually chosen has to be read back.
        QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size), 0);
        const int port = ntohs(address.sin_port);
        // Never accepted: it fills the queue.
        const int queued = connectTo(port);
        const auto closeQueued = qScopeGuard([queued] { ::close(queued); });

        auto task = LoopbackPort::isListening(port, 50ms);
        // An unfinished task shows that the call returned without sitting out the 50 ms itself.
        QVERIFY(!task.isReady());
        QVERIFY(!QCoro::waitFor(std::move(task)));
    }
};

QTEST_GUILESS_MAIN(tst_LoopbackPort)
#include "tst_LoopbackPort.moc"
