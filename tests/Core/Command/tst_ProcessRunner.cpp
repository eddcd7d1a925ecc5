#include "Core/Command/ProcessRunner.h"
#include "Core/Command/SignalOrTimeout.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

class tst_ProcessRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void launchWaitSurvivesABlockedEventLoop();
    void signalAndTimeOutDueInOneTurn_data();
    void signalAndTimeOutDueInOneTurn();
};

// The event loop is blocked past the launch wait's time-out while the child
// starts, so the time-out and the state change come due in the same turn.
void tst_ProcessRunner::launchWaitSurvivesABlockedEventLoop()
{
    QTemporaryDir dir;
    const QByteArray ran = QFile::encodeName(dir.filePath(QStringLiteral("ran")));
    QCOMPARE(::mkfifo(ran.constData(), 0600), 0);
    // Open before the child writes, so its write does not wait for a reader.
    const int reader = ::open(ran.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const auto closeReader = qScopeGuard([reader] { ::close(reader); });

    ProcessRequest request;
    request.program = QStringLiteral("/bin/sh");
    request.arguments = {QStringLiteral("-c"), QStringLiteral("echo out; echo > \"$0\"; exit 3"), QString::fromLocal8Bit(ran)};
    request.startLimit = 1ms;
    auto running = ProcessRunner::run(request);
    // The thread, event loop and all, waits here until the child has run.
    pollfd child{reader, POLLIN, 0};
    QCOMPARE(::poll(&child, 1, 30'000), 1);
    const ProcessOutcome outcome = QCoro::waitFor(std::move(running));
    // Whatever lost the race is still queued here, if anything is.
    QCoreApplication::sendPostedEvents();
    QVERIFY(outcome.launched);
    QCOMPARE(outcome.standardOutput, QByteArray("out\n"));
    QCOMPARE(outcome.exitStatus, 3);
}

// A signal and the time-out both fire in one turn of the loop, in either
// order: the wait ends once, with the first, and the second never reaches it.
void tst_ProcessRunner::signalAndTimeOutDueInOneTurn_data()
{
    QTest::addColumn<bool>("signalFirst");
    QTest::newRow("signal first") << true;
    QTest::newRow("time-out first") << false;
}

void tst_ProcessRunner::signalAndTimeOutDueInOneTurn()
{
    QFETCH(bool, signalFirst);
    QTimer sender;
    sender.setSingleShot(true);
    // Timers that are due fire in the order of their deadlines; the sender's
    // own timeout is the signal awaited.
    if (signalFirst)
        sender.start(1ms);
    int resumed = 0;
    const auto wait = [&]() -> QCoro::Task<bool> {
        const bool signalled = co_await SignalOrTimeout(&sender, &QTimer::timeout, 1ms);
        ++resumed;
        co_return signalled;
    };
    auto waiting = wait();
    if (!signalFirst)
        sender.start(1ms);
    QThread::msleep(50);
    QCOMPARE(QCoro::waitFor(std::move(waiting)), signalFirst);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(resumed, 1);
}

QTEST_GUILESS_MAIN(tst_ProcessRunner)
#include "tst_ProcessRunner.moc"
