/*
 * Starts the real program as child processes and judges it from outside, by its merged output, its
 * exit code and the lock file in its home. An AppRun owns one process from constructor to
 * destructor, and the tests combine such runs on shared or separate temporary homes. Output piles
 * up inside the AppRun, so a phase line that was seen once is still found by later checks. Where a
 * run must meet an app that is already up, the test waits for that app's window before it starts
 * the next one.
 */
#include "TestOwnedProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

// The zorvath program itself, started offscreen on temporary homes: one
// window per home, and a start on a home whose app already runs hands over
// to it without a window of its own.
class tst_SingleInstanceEndToEnd : public QObject
{
    Q_OBJECT

private:
    static constexpr int startTimeoutMs = 60'000;

    class AppRun
    {
    public:
        explicit AppRun(const QString &home)
        {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"HOME"_s, home);
            // Without these variables the base directories fall back to paths below HOME, which is
            // what lockFile() relies on.
            for (const QString &variable : {u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_CACHE_HOME"_s})
                environment.remove(variable);
            environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
            // The first frame's line says the window is on screen.
            environment.insert(u"QT_LOGGING_RULES"_s, u"com.orvane.installer.Startup.trace.debug=true"_s);
            // No keyring of the user's own session.
            environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + home + u"/no-session-bus"_s);
            m_process.setProcessEnvironment(environment);
            // Qt writes its log lines to stderr by default, so merging lets output() find them in
            // one stream.
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            endWithThisTest(m_process);
            m_process.start(QStringLiteral(ZORVATH_PROGRAM), {});
        }

        // A process stopped with SIGSTOP acts on SIGTERM only once it continues, so SIGCONT goes
        // first. It then has 30 seconds to quit before it is killed.
        ~AppRun()
        {
            // Must come before the kill() call: processId() is 0 for a process that has ended, and
            // signalling 0 would reach the test's own process group.
            if (m_process.state() == QProcess::NotRunning)
                return;
            ::kill(pid_t(m_process.processId()), SIGCONT);
            m_process.terminate();
            if (!m_process.waitForFinished(30'000))
                m_process.kill();
            m_process.waitForFinished();
        }

        QByteArray output()
        {
            // readAll() empties the process buffer, so the bytes are kept here for the next
            // search.
            m_output += m_process.readAll();
            return m_output;
        }
        bool showsWindow() { return output().contains("phase=first_frame"); }
        bool wasAskedToActivate() { return output().contains("phase=activation_requested"); }
        bool hasEnded(int timeoutMs = startTimeoutMs)
        {
            // waitForFinished() returns false for a process that has already ended, hence the look
            // at the state first.
            return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
        }
        // A crash or a fatal signal gives -1, so it cannot pass for a normal exit with 0.
        int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
        void signal(int number) { ::kill(pid_t(m_process.processId()), number); }

    private:
        QProcess m_process;
        QByteArray m_output;
    };

    static QString lockFile(const QTemporaryDir &home)
    {
        return home.filePath(u".local/share/Zorvath/zorvath.lock"_s);
    }

private Q_SLOTS:
    void secondStartHandsOverToFirst()
    {
        // Declared before the runs, so the directory is removed after their processes have ended.
        QTemporaryDir home;
        AppRun first(home.path());
        QTRY_VERIFY_WITH_TIMEOUT(first.showsWindow(), startTimeoutMs);

        AppRun second(home.path());
        QVERIFY(second.hasEnded());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(!second.showsWindow(), second.output().constData());
        QTRY_VERIFY_WITH_TIMEOUT(first.wasAskedToActivate(), startTimeoutMs);
        QVERIFY(QFileInfo::exists(lockFile(home)));
    }

    // The first app stopped in its tracks holds its lock but cannot answer:
    // the second start says so and opens no window beside it.
    void hungFirstStartIsReported()
    {
        QTemporaryDir home;
        AppRun first(home.path());
        QTRY_VERIFY_WITH_TIMEOUT(first.showsWindow(), startTimeoutMs);
        // Sent after the window is up, when the first app already holds its lock.
        first.signal(SIGSTOP);

        AppRun second(home.path());
        QVERIFY(second.hasEnded());
        QVERIFY(second.exitCode() != 0);
        QVERIFY2(second.output().contains("does not answer"), second.output().constData());
        QVERIFY(!second.showsWindow());
    }

    void lockOfKilledAppIsTakenOver()
    {
        QTemporaryDir home;
        {
            AppRun crashed(home.path());
            QTRY_VERIFY_WITH_TIMEOUT(crashed.showsWindow(), startTimeoutMs);
            crashed.signal(SIGKILL);
            QVERIFY(crashed.hasEnded());
        }
        // SIGKILL leaves the app no chance to clean up, so the next start really meets a leftover
        // lock file.
        QVERIFY(QFileInfo::exists(lockFile(home)));

        AppRun next(home.path());
        QTRY_VERIFY_WITH_TIMEOUT(next.showsWindow(), startTimeoutMs);
        // A third start shows that the lock taken over works like a fresh one: it hands over to
        // the second app.
        AppRun later(home.path());
        QVERIFY(later.hasEnded());
        QCOMPARE(later.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(next.wasAskedToActivate(), startTimeoutMs);
    }

    void twoHomesRunSideBySide()
    {
        QTemporaryDir firstHome;
        QTemporaryDir secondHome;
        AppRun first(firstHome.path());
        AppRun second(secondHome.path());
        QTRY_VERIFY_WITH_TIMEOUT(first.showsWindow(), startTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(second.showsWindow(), startTimeoutMs);
        QVERIFY(!first.wasAskedToActivate());
        QVERIFY(!second.wasAskedToActivate());
    }
};

QTEST_GUILESS_MAIN(tst_SingleInstanceEndToEnd)
#include "tst_SingleInstanceEndToEnd.moc"
