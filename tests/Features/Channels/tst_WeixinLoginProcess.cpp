/*
 * Runs real shell commands through ProcessWeixinLoginChild to check that ending a login also ends
 * the processes its shell put in the background. Each command first prints the id of such a
 * process; the tests read it with startAndReadPid, end the child by terminate or by destruction,
 * and poll until that id is gone.
 */
#include "Features/Channels/Services/ProcessWeixinLoginChild.h"

#include "TestHome.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Signal 0 delivers nothing and only tests whether the id can be signalled. A process that has
// died but was not yet reaped still counts as existing.
bool processExists(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

// Starts the line and returns the process id it prints first.
qint64 startAndReadPid(ProcessWeixinLoginChild &child, QSignalSpy &output)
{
    child.start();
    if (!QTest::qWaitFor([&output] { return !output.isEmpty(); }, 10000))
        return 0;
    return output.first().first().toByteArray().trimmed().split('\n').first().toLongLong();
}

} // namespace

// Ending a login ends everything its command started.
class tst_WeixinLoginProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void terminateEndsTheWholeGroup_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("a background child") << u"sleep 30 & echo $!; wait"_s;
        // sleep inherits the ignored SIGTERM from its subshell, so that signal alone cannot end
        // it. The last wait of the test therefore allows the grace time plus five seconds.
        QTest::newRow("a child that ignores SIGTERM") << u"(trap '' TERM; sleep 30) & echo $!; wait"_s;
    }

    void terminateEndsTheWholeGroup()
    {
        QFETCH(QString, line);
        TestHome home;
        ProcessWeixinLoginChild child(line, qEnvironmentVariable("PATH"));
        QSignalSpy output(&child, &WeixinLoginChild::outputArrived);
        QSignalSpy ended(&child, &WeixinLoginChild::ended);
        const qint64 grandchild = startAndReadPid(child, output);
        QVERIFY(grandchild > 0);
        QVERIFY(processExists(grandchild));

        child.terminate();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!processExists(grandchild), ProcessWeixinLoginChild::graceMilliseconds + 5000);
    }

    // A login still running when its owner goes (the app quits) is ended the same way.
    void destroyingARunningChildEndsIt()
    {
        TestHome home;
        auto child = std::make_unique<ProcessWeixinLoginChild>(u"sleep 30 & echo $!; wait"_s,
                                                               qEnvironmentVariable("PATH"));
        QSignalSpy output(child.get(), &WeixinLoginChild::outputArrived);
        const qint64 grandchild = startAndReadPid(*child, output);
        QVERIFY(grandchild > 0);
        child.reset();
        // The sleep would last 30 seconds, so a process gone within 5 was ended and did not just
        // finish.
        QTRY_VERIFY_WITH_TIMEOUT(!processExists(grandchild), 5000);
    }
};

QTEST_GUILESS_MAIN(tst_WeixinLoginProcess)
#include "tst_WeixinLoginProcess.moc"
