/*
 * Checks that processes started by a test end even when that test is killed. The program plays two
 * parts: run normally it is the test, and with a special argument it is the victim, which starts
 * the processes, writes a report and kills itself. The report links the two: its first line is the
 * home folder and the others are process ids. The test reads it after the victim's death and waits
 * for each process to go.
 */
#include "HostedServiceFixture.h"
#include "StandInCli.h"
#include "StandInGateway.h"
#include "StandInLaunchJobs.h"
#include "TestHome.h"
#include "TestOwnedProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

constexpr const char *dieArgument = "--die-leaving-processes";

// A zombie (Z) or dead (X) process counts as ended, although its /proc entry can still exist. A
// missing entry means it is gone.
bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may itself contain spaces or parentheses, so the
    // search starts from the last one. In "12 (a) b) S 1" the state is two characters after the
    // last parenthesis: S.
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    return state != "Z" && state != "X";
}

bool loadJob(const TestHome &home)
{
    const QString plist = home.writeFile(QStringLiteral("leftover.plist"), R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>Label</key><string>test.leftover</string>
  <key>ProgramArguments</key><array><string>/bin/sleep</string><string>300</string></array>
  <key>RunAtLoad</key><true/>
  <key>KeepAlive</key><true/>
</dict></plist>
)");
    QProcess bootstrap;
    bootstrap.start(QStringLiteral("node"), {StandInCli::launchctlFolder() + QStringLiteral("/launchctl.mjs"),
                                             QStringLiteral("bootstrap"), QStringLiteral("gui/%1").arg(::getuid()), plist});
    // A timeout, a node that cannot start and a non-zero exit code all give false.
    return bootstrap.waitForFinished(30'000) && bootstrap.exitCode() == 0;
}

// A test run that starts everything a test can start, the hosted service, a
// gateway and a job under the stand-in launchctl, writes down their process
// ids and is killed before any clean-up can run.
int dieLeavingProcesses(const QString &report)
{
    TestHome home;
    StandInCli cli(home);
    HostedServiceFixture hosted;
    StandInGateway gateway(home);
    if (!hosted.isRunning() || !gateway.start() || !loadJob(home))
        return 2;
    QStringList lines{home.path(), QString::number(hosted.pid()), QString::number(gateway.pid())};
    const StandInLaunchJobs jobs(home);
    for (const qint64 pid : jobs.processIds())
        lines.append(QString::number(pid));
    QFile file(report);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.join(QLatin1Char('\n')).toUtf8()) < 0)
        return 3;
    // SIGKILL runs no destructors and flushes nothing, so the report must be closed first or its
    // buffered text would be lost.
    file.close();
    ::kill(::getpid(), SIGKILL);
    return 4;
}

} // namespace

// What a test starts ends with it, also when the test never gets to clean up.
class tst_AbortedTestCleanup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aKilledTestLeavesNothingRunning()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        const QTemporaryDir folder;
        const QString report = folder.filePath(QStringLiteral("left-running"));
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        endWithThisTest(run);
        run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(dieArgument), report});
        QVERIFY(run.waitForFinished(120'000));
        // The victim must have died by the signal. Its return codes 2 to 4 are normal exits and
        // fail here, before the report is read.
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);

        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const QString home = lines.takeFirst();
        // The killed victim never ran the destructor of its TestHome, so the folder is removed
        // here, also when a check below fails.
        const auto removeHome = qScopeGuard([&home] { QDir(home).removeRecursively(); });
        // The hosted service, the gateway, and the job's supervisor and program.
        QCOMPARE(lines.size(), 4);
        for (const QString &line : std::as_const(lines)) {
            const qint64 pid = line.toLongLong();
            QVERIFY(pid > 0);
            // Processes may need a moment to notice the death, so each is polled for up to 20
            // seconds.
            QTRY_VERIFY2_WITH_TIMEOUT(!isRunning(pid), qPrintable(QStringLiteral("process %1 is still running").arg(pid)), 20000);
        }
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Has to come before qExec, which would reject the argument as an unknown option.
    if (argc == 3 && qstrcmp(argv[1], dieArgument) == 0)
        return dieLeavingProcesses(QString::fromLocal8Bit(argv[2]));
    tst_AbortedTestCleanup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AbortedTestCleanup.moc"
