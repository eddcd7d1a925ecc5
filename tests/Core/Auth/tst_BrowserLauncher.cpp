/*
 * Runs BrowserLauncher::open() against a shell script placed first on PATH and checks how the
 * script's fate becomes a bool. The script saves its first argument beside itself, then exits,
 * dies or lingers as the test asks. PATH is process-wide, so the fake must live until the launch
 * is over; its destructor restores the old value.
 */
#include "Core/Auth/BrowserLauncher.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Stands in for the desktop's launcher: an xdg-open first on PATH that
// records the address it got and then does what the test asks.
class FakeLauncher
{
public:
    explicit FakeLauncher(const QByteArray &behaviour) : m_path(qgetenv("PATH"))
    {
        const QString script = m_dir.filePath(u"xdg-open"_s);
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)
            || file.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/address\"\n" + behaviour + '\n') < 0)
            qFatal("cannot write the stand-in launcher");
        // Closing flushes the script and drops the write handle; Linux refuses to execute a file
        // still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH stays behind the fake because the script itself needs dirname and sleep.
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~FakeLauncher() { qputenv("PATH", m_path); }

    QByteArray address() const
    {
        QFile file(m_dir.filePath(u"address"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

class tst_BrowserLauncher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void launcherAnswerDecides_data()
    {
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<bool>("opened");
        QTest::newRow("opened") << QByteArray("exit 0") << true;
        QTest::newRow("no browser found") << QByteArray("exit 3") << false;
        QTest::newRow("the action failed") << QByteArray("exit 4") << false;
        QTest::newRow("killed") << QByteArray("kill -9 $$") << false;
    }

    void launcherAnswerDecides()
    {
        QFETCH(QByteArray, behaviour);
        QFETCH(bool, opened);
        FakeLauncher launcher(behaviour);
        const QUrl page(u"https://account.example.test/device?code=a%20b"_s);
        QCOMPARE(QCoro::waitFor(BrowserLauncher::open(page, 10s)), opened);
        // The script's printf adds no newline, so the bytes must match exactly, with a%20b still
        // encoded.
        QCOMPARE(launcher.address(), page.toEncoded());
    }

    // A launcher that runs the browser in its foreground has opened it; it
    // is left running.
    void browserInTheLaunchersForegroundCountsAsOpened()
    {
        // exec keeps the shell's process id, so the pid written first is also that of the sleep,
        // which far outlasts the 200 ms limit.
        FakeLauncher launcher("echo $$ > \"$(dirname \"$0\")/pid\"; exec sleep 30");
        QVERIFY(QCoro::waitFor(BrowserLauncher::open(QUrl(u"https://account.example.test/"_s), 200ms)));
        QFile pidFile(launcher.filePath(u"pid"_s));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pidFile.readAll().trimmed().toInt();
        // Unparsable text becomes 0, and kill() with 0 would signal the test's own process group.
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), 0);
        ::kill(pid, SIGTERM);
    }
};

QTEST_GUILESS_MAIN(tst_BrowserLauncher)
#include "tst_BrowserLauncher.moc"
