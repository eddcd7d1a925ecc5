#include "Features/Chat/Terminal/TerminalOutputReader.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 15000;
constexpr qsizetype kLimit = 4096;

// Bytes no two neighbouring blocks share, so a lost or doubled block shows.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

struct Pipe
{
    int read = -1;
    int write = -1;
    Pipe()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe()
    {
        closeWrite();
        if (read >= 0)
            ::close(read);
    }
    void closeWrite()
    {
        if (write >= 0)
            ::close(std::exchange(write, -1));
    }
};

} // namespace

class TerminalOutputReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void everythingWrittenIsTakenInOrderWithinTheBound();
    void closingWhileIdleOrFullReturns_data();
    void closingWhileIdleOrFullReturns();
};

// A writer far ahead of the taker is held at the bound, loses nothing, and
// the end shows only once every byte was taken.
void TerminalOutputReaderTest::everythingWrittenIsTakenInOrderWithinTheBound()
{
    Pipe pipe;
    QVERIFY(pipe.read >= 0);
    fcntl(pipe.write, F_SETFL, fcntl(pipe.write, F_GETFL) & ~O_NONBLOCK);
    const QByteArray sent = pattern(64 * kLimit + 123);
    std::atomic<int> wakes = 0;
    TerminalOutputReader reader(pipe.read, kLimit, [&wakes] { ++wakes; });
    std::thread writer([&pipe, &sent] {
        for (qsizetype at = 0; at < sent.size();) {
            const ssize_t count = ::write(pipe.write, sent.constData() + at, size_t(sent.size() - at));
            if (count <= 0)
                break;
            at += count;
        }
        pipe.closeWrite();
    });
    QByteArray received;
    while (!reader.isFinished()) {
        const QByteArray piece = reader.take(10 * kLimit);
        QVERIFY2(piece.size() <= kLimit, qPrintable(QString::number(piece.size())));
        received += piece;
        if (piece.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(reader.hasOutput() || reader.isFinished(), kWaitMs);
    }
    writer.join();
    QCOMPARE(received.size(), sent.size());
    QVERIFY(received == sent);
    QVERIFY(wakes > 0);
}

void TerminalOutputReaderTest::closingWhileIdleOrFullReturns_data()
{
    QTest::addColumn<qsizetype>("written");
    QTest::newRow("nothing written") << qsizetype(0);
    QTest::newRow("buffer full") << 2 * kLimit;
}

// The owner never waits on a terminal that stays quiet or a buffer nobody takes.
void TerminalOutputReaderTest::closingWhileIdleOrFullReturns()
{
    QFETCH(qsizetype, written);
    Pipe pipe;
    QVERIFY(pipe.read >= 0);
    QCOMPARE(::write(pipe.write, pattern(written).constData(), size_t(written)), ssize_t(written));
    auto reader = std::make_unique<TerminalOutputReader>(pipe.read, kLimit, [] {});
    if (written > 0)
        QTRY_VERIFY_WITH_TIMEOUT(reader->hasOutput(), kWaitMs);
    // Returns, rather than hanging until the test's time runs out.
    reader.reset();
}

QTEST_GUILESS_MAIN(TerminalOutputReaderTest)
#include "tst_TerminalOutputReader.moc"
