/*
 * Tests the forced gateway repair, first one step at a time and then as a whole run. Each step
 * adds keys and arguments to a ForceRepairReport, and the tests compare these along with the
 * files, processes and commands the step touched. Shell answers, port probes and sleeps are
 * scripted through the Harness, while the config, log and kill tests work on real files and
 * processes. The last test checks that a failing step marks the report as failed without ending
 * the run.
 */
#include "Core/Command/GatewayProcesses.h"
#include "OrvaneServiceRepairSteps.h"
#include "Core/Command/SafeGatewayShellResult.h"

#include "FakeShell.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <unistd.h>

#include <csignal>

namespace {

const QString marker = QString::fromLatin1(SafeGatewayShellResult::marker);

// Shapes a reply as a wrapped command line would print it: the output, then on a line of its own
// the marker followed directly by the exit status.
FakeShell::Reply wrapped(const QString &output, int status = 0)
{
    return FakeShell::output(output + "\n" + marker + QString::number(status));
}

// A service whose outside world is scripted. The hooks capture `this` and use the shell and the
// home, so a Harness must stay where it was built. The service is declared last and is therefore
// destroyed first, before what its hooks use.
struct Harness
{
    TestHome home;
    FakeShell shell;
    bool portListens = false;
    OrvaneServiceRepairSteps service{nullptr};

    Harness()
    {
        service.setShellRunner(shell.function());
        // Returns at once, so pauses the service takes through its sleeper cost the tests no time.
        service.setSleeper([](double) -> QCoro::Task<void> { co_return; });
        service.setGatewayProbe([](int) -> QCoro::Task<bool> { co_return true; });
        // Reads the flag when the probe runs, so a test can set it after the Harness is built.
        service.setPortProbe([this](int) -> QCoro::Task<bool> { co_return portListens; });
        // What listens is this home's gateway.
        service.setPortHolderLookup([this](int) -> QCoro::Task<std::optional<PortHolder>> {
            co_return PortHolder{::geteuid(), QString(), qint64(777), "HOME=" + home.path().toLocal8Bit() + '\0'};
        });
        // Kept short, because onlyTheGatewayIsKilled() has a real process that sits out the grace.
        service.setGatewayKillGrace(std::chrono::milliseconds(2000));
        // By default both settings read back with the wanted values; a test that needs a failure
        // scripts its own answers.
        shell.on("config get session.dmScope", [](const QString &) { return wrapped("\"per-channel-peer\""); });
        shell.on("config get gateway.reload.deferralTimeoutMs", [](const QString &) { return wrapped("0"); });
    }
};

// Starts the program detached and returns its process id, or 0 when it could not be started.
// Callers must check for 0 before signalling, since kill() with 0 addresses the caller's whole
// process group.
qint64 spawn(const QString &program, const QStringList &arguments)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &pid))
        return 0;
    return pid;
}

// Polls for up to 10 seconds while events are processed, and returns false if the process is still
// alive by then.
bool waitUntilGone(qint64 pid)
{
    return QTest::qWaitFor([pid] { return !GatewayProcesses::isAlive(pid); }, 10000);
}

} // namespace

class tst_ForceRepair : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void configFile_data();
    void configFile();
    void oversizedLogsAreEmptied();
    void settingsAreForcedOneByOne();
    void gatewayCommandLines_data();
    void gatewayCommandLines();
    void onlyTheGatewayIsKilled();
    void busyPortFailsButTheRepairGoesOn();
};

void tst_ForceRepair::configFile_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("left"); // what stays at orvane.json; "-" when moved aside
    QTest::addColumn<QByteArray>("quarantined");
    QTest::newRow("missing") << QByteArray() << QStringList{"repair.step.configMissing"} << QByteArray() << QByteArray();
    QTest::newRow("valid") << QByteArray("{\"a\": 1}") << QStringList{"repair.step.configOK"} << QByteArray("{\"a\": 1}")
                           << QByteArray();
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"a\": 1}")
                                     << QStringList{"repair.step.configBOMStripped", "repair.step.configOK"}
                                     << QByteArray("{\"a\": 1}") << QByteArray();
    // Stripping the mark leaves nothing to parse, so both steps are reported. The file set aside
    // is empty, which shows that the stripped content was written back before the move.
    QTest::newRow("only the mark") << QByteArray("\xEF\xBB\xBF")
                                   << QStringList{"repair.step.configBOMStripped", "repair.step.configQuarantined"}
                                   << QByteArray("-") << QByteArray("");
    // The check is strict JSON: a trailing comma is enough to have the file moved aside, with its
    // bytes unchanged.
    QTest::newRow("trailing comma") << QByteArray("{\"a\": 1,}") << QStringList{"repair.step.configQuarantined"}
                                    << QByteArray("-") << QByteArray("{\"a\": 1,}");
    QTest::newRow("comment") << QByteArray("// x\n{}") << QStringList{"repair.step.configQuarantined"} << QByteArray("-")
                             << QByteArray("// x\n{}");
    // Valid JSON, but the config has to be an object at the top level.
    QTest::newRow("top-level array") << QByteArray("[1]") << QStringList{"repair.step.configQuarantined"}
                                     << QByteArray("-") << QByteArray("[1]");
}

void tst_ForceRepair::configFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, quarantined);
    TestHome home;
    QDir().mkpath(home.filePath(".orvane"));
    if (!content.isEmpty())
        home.writeFile(".orvane/orvane.json", content);
    OrvaneServiceRepairSteps service(nullptr);
    ForceRepairReport report;
    service.repairConfigFile(report);
    QCOMPARE(report.keys(), keys);
    // Holds for each row: a missing or quarantined config does not count as a failed repair.
    QVERIFY(report.success);

    const QStringList aside = QDir(home.filePath(".orvane")).entryList({"orvane.json.broken-*"});
    if (left == "-") {
        QVERIFY(!QFile::exists(home.filePath(".orvane/orvane.json")));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(home.readFile(".orvane/" + aside.first()), quarantined);
        // The report carries the bare file name, without its folder.
        QCOMPARE(report.entries.last().arguments, QStringList{aside.first()});
        // The name ends in a dash and the time in seconds since the epoch. Taking the part after
        // the last dash gives that number, which must lie within a minute of now.
        const qint64 stamp = aside.first().section('-', -1).toLongLong();
        QVERIFY(qAbs(stamp - QDateTime::currentSecsSinceEpoch()) < 60);
    } else {
        QCOMPARE(home.readFile(".orvane/orvane.json"), left);
        QVERIFY(aside.isEmpty());
    }
}

void tst_ForceRepair::oversizedLogsAreEmptied()
{
    TestHome home;
    // Creates an empty file and then grows it with resize(), which gives it the wanted size
    // without writing its content byte by byte.
    auto sparse = [&home](const QString &relative, qint64 size) {
        home.writeFile(relative, "");
        QFile file(home.filePath(relative));
        QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(size));
    };
    // Exactly at the limit is still allowed; only a larger file is emptied. The step then adds no
    // entry to the report.
    sparse(".orvane/logs/gateway.log", OrvaneService::gatewayLogSizeLimit);
    OrvaneServiceRepairSteps service(nullptr);
    ForceRepairReport untouched;
    service.truncateOversizedLogs(untouched);
    QVERIFY(untouched.entries.isEmpty());
    QCOMPARE(QFileInfo(home.filePath(".orvane/logs/gateway.log")).size(), OrvaneService::gatewayLogSizeLimit);

    sparse(".orvane/logs/gateway.err.log", OrvaneService::gatewayLogSizeLimit + 1);
    sparse("Library/Logs/orvane/gateway.log", OrvaneService::gatewayLogSizeLimit + 1);
    ForceRepairReport report;
    service.truncateOversizedLogs(report);
    QCOMPARE(report.keys(), QStringList{"repair.step.logsTruncated"});
    // Two files emptied make one entry, whose argument is their sizes added up: twice the limit
    // plus one byte each, formatted for the system locale.
    QCOMPARE(report.entries.first().arguments,
             QStringList{QLocale::system().formattedDataSize(2 * (OrvaneService::gatewayLogSizeLimit + 1))});
    QCOMPARE(QFileInfo(home.filePath(".orvane/logs/gateway.err.log")).size(), 0);
    QCOMPARE(QFileInfo(home.filePath("Library/Logs/orvane/gateway.log")).size(), 0);
    // The file at the limit survives the second run too, although its neighbours are emptied.
    QCOMPARE(QFileInfo(home.filePath(".orvane/logs/gateway.log")).size(), OrvaneService::gatewayLogSizeLimit);
    QVERIFY(report.success);
}

void tst_ForceRepair::settingsAreForcedOneByOne()
{
    Harness h;
    // Reading and writing this setting both fail, so it must be reported as failed, and the other
    // setting must still be handled after it.
    h.shell.on("config get session.dmScope", [](const QString &) { return wrapped("Error: not found", 1); });
    h.shell.on("config set session.dmScope", [](const QString &) { return wrapped("Error: locked", 1); });
    int deferralReads = 0;
    // The first read gives 30000, which is not the wanted value, and later reads give 0. The step
    // can only report a repair here by reading again after the write.
    h.shell.on("config get gateway.reload.deferralTimeoutMs",
               [&deferralReads](const QString &) { return wrapped(++deferralReads == 1 ? "30000" : "0"); });
    h.shell.on("config set gateway.reload.deferralTimeoutMs", [](const QString &) { return wrapped("Set"); });
    ForceRepairReport report;
    QCoro::waitFor(h.service.repairRequiredGatewaySettings(report));
    QCOMPARE(report.keys(), (QStringList{"repair.step.dmScopeFailed", "repair.step.deferralRepaired"}));
    QVERIFY(!report.success);
    // Writing a setting is given 30 seconds.
    QCOMPARE(h.shell.timeoutOf("config set gateway"), 30.0);
}

void tst_ForceRepair::gatewayCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("gateway");
    QTest::newRow("node running the entry") << QStringList{"/n/node", "/p/lib/node_modules/orvane/orvane.mjs", "gateway", "run"} << true;
    QTest::newRow("linked cli") << QStringList{"/h/.npm-global/bin/orvane", "gateway"} << true;
    // Options after "gateway" still mean a running gateway, while a subcommand such as "stop" in
    // the next row does not.
    QTest::newRow("with options") << QStringList{"node", "orvane.mjs", "gateway", "--port", "1"} << true;
    QTest::newRow("cli stopping the gateway") << QStringList{"node", "orvane.mjs", "gateway", "stop"} << false;
    QTest::newRow("supervisor") << QStringList{"node", "/t/launchctl.mjs", "__supervise", "ab12"} << false;
    // The words stand inside a single argument of the shell. Searching the joined command line for
    // them would match this process by mistake.
    QTest::newRow("shell line mentioning it") << QStringList{"/bin/sh", "-c", "pkill -f 'orvane.*gateway'"} << false;
    // Both words are separate arguments here, but "orvane" is neither the program nor the script
    // it runs, so their order alone is not enough.
    QTest::newRow("editor on a file named orvane") << QStringList{"vim", "notes", "orvane", "gateway"} << false;
}

void tst_ForceRepair::gatewayCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, gateway);
    QCOMPARE(GatewayProcesses::isGatewayCommandLine(arguments), gateway);
}

void tst_ForceRepair::onlyTheGatewayIsKilled()
{
    Harness h;
    const QString entry = h.home.writeFile("pkg/orvane.mjs", "trap '' TERM\nwhile :; do sleep 0.1; done\n");
    const qint64 gateway = spawn("/bin/sh", {entry, "gateway", "run"});
    // Mentions both words only in a comment inside the -c argument, so it must not be taken for a
    // gateway.
    const qint64 bystander = spawn("/bin/sh", {"-c", "while :; do sleep 0.1; done # orvane gateway"});
    QVERIFY(gateway > 0 && bystander > 0);
    // Ends both processes when the test leaves early on a failed check; being detached, they would
    // otherwise loop on after the test.
    auto cleanup = qScopeGuard([&] {
        ::kill(pid_t(gateway), SIGKILL);
        ::kill(pid_t(bystander), SIGKILL);
    });
    // Retried, because the new process may not show its final command line right after the start.
    QTRY_VERIFY(GatewayProcesses::running(h.home.path()).contains(gateway));
    // The lookup is bound to one home: asked about another, it must not list this gateway.
    QVERIFY(!GatewayProcesses::running(h.home.filePath("elsewhere")).contains(gateway));

    ForceRepairReport report;
    QCoro::waitFor(h.service.forceKillGatewayProcesses(report));
    QVERIFY2(waitUntilGone(gateway), "the gateway ignores SIGTERM and must get SIGKILL after the grace");
    QVERIFY(GatewayProcesses::isAlive(bystander));
    QCOMPARE(report.keys(), QStringList{"repair.step.processesKilled"});
    QVERIFY(report.success);
}

void tst_ForceRepair::busyPortFailsButTheRepairGoesOn()
{
    Harness h;
    h.shell.on("lsof -ti tcp:18789 -sTCP:LISTEN 2>/dev/null", std::optional<QString>("1"));
    h.portListens = true;
    // The requirement accepts any version that is present, so the check fails only when none is
    // found. That gives the arguments "missing" and ">=22.0.0" below.
    NodeRuntimeHooks hooks;
    hooks.requirement = []() -> std::optional<NodeRuntimeRequirementCheck> {
        return NodeRuntimeRequirementCheck{">=22.0.0", [](const std::optional<QString> &v) { return v.has_value(); }};
    };
    h.service.setNodeRuntimeHooks(hooks);
    const ForceRepairReport report = QCoro::waitFor(h.service.forceRepairGateway());
    // The order of the keys is the order of the steps. The restart still comes after the busy port
    // and the unsupported Node.js. The config counts as missing because the Harness writes none.
    QCOMPARE(report.keys(), (QStringList{"repair.step.configMissing", "repair.step.dmScopeRepaired",
                                         "repair.step.deferralRepaired", "repair.step.portStillBusy",
                                         "repair.step.nodeUnsupported", "repair.step.restarted"}));
    QCOMPARE(report.entries.at(3).arguments, QStringList{"18789"});
    QCOMPARE(report.entries.at(4).arguments, (QStringList{"missing", ">=22.0.0"}));
    QVERIFY(!report.success);
    QVERIFY(h.service.logs().last().endsWith("Emergency force repair: finished (success=false)"));
    QVERIFY(GatewayProcesses::isAlive(1)); // pid 1 answers lsof here and is never signalled
}

QTEST_GUILESS_MAIN(tst_ForceRepair)
#include "tst_ForceRepair.moc"
