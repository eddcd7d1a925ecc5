/*
 * Runs LogindSleepInhibitor against a dbus-daemon started for the test, with a fake logind as the
 * service. Client and service are two named connections in one thread, so answers arrive only
 * while the event loop runs, as in the waits on the answered signal. The order of the tests
 * matters: the first needs a bus without logind, the second registers the fake and takes its name
 * off the bus at the end.
 */
#include "Platform/LogindSleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <poll.h>
#include <unistd.h>

// Stands in for logind: hands out the write end of a pipe per lock and keeps
// the read end, which reports the lock's end once every copy is closed.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogind() override
    {
        for (int end : std::as_const(readEnds))
            ::close(end);
    }

    // One entry for each Inhibit call, its arguments joined as what|who|why|mode.
    QStringList calls;
    // Indexed by the order in which the locks were handed out; closed by the destructor.
    QList<int> readEnds;

    // Polls without waiting. Nothing is written to the pipe, so a held lock reports no event;
    // POLLHUP comes, without being asked for, when the last write end is closed. The index must
    // belong to a lock already handed out.
    bool isReleased(qsizetype lock) const
    {
        pollfd watched{readEnds.at(lock), POLLIN, 0};
        return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLHUP);
    }

public Q_SLOTS:
    // Exported as a D-Bus method, so the slot's name and its parameter types form the interface
    // the inhibitor calls and cannot be changed freely.
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        calls << QStringList{what, who, why, mode}.join(u'|');
        int ends[2];
        if (::pipe(ends) != 0)
            return {};
        readEnds << ends[0];
        // QDBusUnixFileDescriptor duplicates the descriptor. Our own copy has to be closed
        // afterwards, or the read end would not see a hang-up when the client lets go.
        QDBusUnixFileDescriptor handed(ends[1]);
        ::close(ends[1]);
        return handed;
    }
};

class tst_LogindSleepInhibitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Without forking, the daemon stays the child that terminate reaches later. It prints its
        // address to standard output, where it is read below.
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon is missing");
        // Waits for a whole line, so that no half-written address is read.
        QTRY_VERIFY(m_daemon.canReadLine());
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    // Without logind: said once in the log, however often a lock is wanted.
    void absentLogindIsLoggedOnce()
    {
        const QRegularExpression unavailable(QStringLiteral("sleep_inhibitor_unavailable"));
        // Lets exactly one such warning pass and fails the test if it does not come; failOnWarning
        // on the next line catches a second one.
        QTest::ignoreMessage(QtWarningMsg, unavailable);
        QTest::failOnWarning(unavailable);
        LogindSleepInhibitor inhibitor(client());
        QSignalSpy answered(&inhibitor, &LogindSleepInhibitor::answered);
        for (int attempt = 0; attempt < 3; ++attempt) {
            inhibitor.hold(QStringLiteral("streaming"));
            QVERIFY(answered.wait());
            QVERIFY(!inhibitor.isHeld());
            // Ends the wish for a lock, so the next round's hold asks again and is answered again.
            inhibitor.release();
        }

        // The inhibitor below is a new object and gives its own single warning, although hold is
        // called twice.
        QTest::ignoreMessage(QtWarningMsg, unavailable);
        LogindSleepInhibitor noBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                 QStringLiteral("nowhere")));
        noBus.hold(QStringLiteral("streaming"));
        noBus.hold(QStringLiteral("streaming"));
        QVERIFY(!noBus.isHeld());
        QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
    }

    // One lock however often it is held; closed on release and when the
    // inhibitor goes with the app.
    void holdsOneLockUntilReleased()
    {
        FakeLogind logind;
        QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("logind"));
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.login1")));

        auto inhibitor = std::make_unique<LogindSleepInhibitor>(client());
        QSignalSpy answered(inhibitor.get(), &LogindSleepInhibitor::answered);
        // The second hold comes before the first is answered and must not lead to a second call.
        inhibitor->hold(QStringLiteral("Streaming chat response"));
        inhibitor->hold(QStringLiteral("Streaming chat response"));
        QVERIFY(answered.wait());
        QVERIFY(inhibitor->isHeld());
        QCOMPARE(logind.calls.size(), 1);
        QVERIFY(logind.calls.first().startsWith(QStringLiteral("sleep:idle|")));
        QVERIFY(logind.calls.first().endsWith(QStringLiteral("|Streaming chat response|block")));
        QVERIFY(!logind.isReleased(0));

        inhibitor->release();
        // The descriptor's closing may show a little later, so the check is retried.
        QTRY_VERIFY(logind.isReleased(0));

        inhibitor->hold(QStringLiteral("again"));
        QVERIFY(answered.wait());
        QCOMPARE(logind.calls.size(), 2);
        // Destroyed without a release; the lock must end all the same.
        inhibitor.reset();
        QTRY_VERIFY(logind.isReleased(1));

        // Released before logind answered: the late lock is closed at once.
        LogindSleepInhibitor late(client());
        QSignalSpy lateAnswer(&late, &LogindSleepInhibitor::answered);
        // The event loop does not run between the two calls, so the answer can only arrive after
        // the release.
        late.hold(QStringLiteral("brief"));
        late.release();
        QVERIFY(lateAnswer.wait());
        QVERIFY(!late.isHeld());
        QTRY_VERIFY(logind.isReleased(2));
        service.unregisterService(QStringLiteral("org.freedesktop.login1"));
    }

private:
    // Qt returns the existing connection when the name is already in use, so the inhibitors share
    // one. The address must have been read by initTestCase.
    QDBusConnection client() const { return QDBusConnection::connectToBus(m_address, QStringLiteral("client")); }

    QProcess m_daemon;
    QString m_address;
};

QTEST_GUILESS_MAIN(tst_LogindSleepInhibitor)
#include "tst_LogindSleepInhibitor.moc"
