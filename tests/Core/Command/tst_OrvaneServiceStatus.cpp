/*
 * Checks how OrvaneService works out the gateway's status and how start, stop and restart act on
 * it. A check combines the launchctl listing, a port probe, the gateway's health answer and the
 * process holding the port into Running, Stopped or Error, together with an error text and the
 * time of the next check. Harness replaces each of these sources with a scripted one, so tests set
 * the inputs, run a check or an action, and compare state, log and recorded commands. Time moves
 * only when a test or a pause moves it, which makes intervals exact and long polling instant.
 */
#include "Core/Command/OrvaneService.h"

#include "FakeShell.h"
#include "TestHome.h"

#include <QFile>
#include <QTest>

#include <QCoro/QCoroTimer>

#include <unistd.h>

// Lets QTest::addColumn and QFETCH carry this type inside a QVariant. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<PortHolder>)

namespace {

// The two listings differ in what counts for the status: a real PID here, and PID 0 in the next
// one, where the agent is known but has no process.
const QString runningListing = QStringLiteral("{\n\t\"LimitLoadToSessionType\" = \"Aqua\";\n\t\"PID\" = 41235;\n\t\"LastExitStatus\" = 0;\n}");
const QString noProcessListing = QStringLiteral("{\n\t\"PID\" = 0;\n\t\"LastExitStatus\" = 256;\n}");
// HOME is a placeholder that decisionTable replaces with its test home. The error log has an
// unusual name, so a cause can be found only by reading its path from the plist.
const QByteArray plistWithLogs = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                 "<key>Label</key><string>ai.orvane.gateway</string>"
                                 "<key>ProgramArguments</key><array><string>/x/node</string></array>"
                                 "<key>StandardOutPath</key><string>/dev/null</string>"
                                 "<key>StandardErrorPath</key><string>HOME/custom.err.log</string>"
                                 "</dict></plist>";

// Writing to the same path again replaces the script, which cliProbesExplainAStoppedGateway uses
// to change the CLI's behaviour between two checks.
QString writeScript(const TestHome &home, const QString &relativePath, const QByteArray &body)
{
    const QString path = home.writeFile(relativePath, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

// A listener of this user whose process runs the core of `home`.
PortHolder gatewayOfHome(const QString &home)
{
    // The environment has the form of a process's environment block, NAME=value ended by a NUL.
    // The matching user and HOME are what make the service take this process for its own gateway.
    return PortHolder{::geteuid(), QStringLiteral("alice"), qint64(777), "HOME=" + home.toLocal8Bit() + '\0'};
}

// A service over a scripted shell, a hand-moved clock and instant pauses.
struct Harness
{
    // Members are built in this order and destroyed in reverse. The home must exist before
    // portHolder is derived from it, and the service comes last so that it is gone before the
    // state its hooks reach through this.
    TestHome home;
    std::optional<PortHolder> portHolder = gatewayOfHome(home.path());
    FakeShell shell;
    // A fixed start in UTC keeps the tests independent of the machine's time and zone.
    QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // Separate from portListens on purpose: a port that listens while no gateway answers is how
    // another program on the port is modelled.
    bool gatewayAnswers = true;
    bool portListens = false;
    // Records each port in the order probed, so tests can tell the configured port from the
    // default and count the probes.
    QList<int> probedPorts;
    QList<double> pauses;
    OrvaneService service{nullptr};

    Harness()
    {
        service.setShellRunner(shell.function());
        service.setClock([this] { return clock; });
        // A pause of 1.5 is noted and moves the clock by 1500 ms without waiting, so code that
        // reads the clock afterwards sees the time as passed.
        service.setSleeper([this](double seconds) -> QCoro::Task<void> {
            pauses.append(seconds);
            clock = clock.addMSecs(qint64(seconds * 1000));
            co_return;
        });
        service.setGatewayProbe([this](int) -> QCoro::Task<bool> { co_return gatewayAnswers; });
        service.setPortProbe([this](int port) -> QCoro::Task<bool> {
            probedPorts.append(port);
            co_return portListens;
        });
        // A copy: a task's co_return moves from what it is given.
        service.setPortHolderLookup([this](int) -> QCoro::Task<std::optional<PortHolder>> { co_return std::optional(portHolder); });
        // The starting point is an agent that launchctl does not report and a port nobody listens
        // on, which a check turns into Stopped.
        setListing(std::nullopt);
        setListening(false);
    }

    // An empty optional stands for a command without any output, which is different from an empty
    // string.
    void setListing(const std::optional<QString> &listing) { shell.on("launchctl list", listing); }
    void setListening(bool listening) { portListens = listening; }
    // The script only has to be found. What its commands print comes from the FakeShell, unless a
    // test runs the script itself.
    void installCli() { writeScript(home, ".npm-global/bin/orvane", "exit 0"); }
    void check() { QCoro::waitFor(service.checkStatus()); }
};

} // namespace

class tst_OrvaneServiceStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decisionTable_data();
    void decisionTable();
    void uptimeCountsFromStartTimeOnlyForTheAgentsProcess();
    void checksStretchAfterSixUnchanged();
    void timerTickChecksOnlyWhenDue();
    void timerTickWaitsForTheCheckInFlight();
    void healthAnswerIdentifiesTheGateway_data();
    void healthAnswerIdentifiesTheGateway();
    void healthAnswerGivesTheGatewaysUptime_data();
    void healthAnswerGivesTheGatewaysUptime();
    void controlActionsMakeTheNextTickCheck();
    void staleCheckDoesNotPublishAfterStop();
    void monitoringProbesTheConfiguredPort();
    void gatewayDetailsSetDashboardAndPort();
    void cliProbesExplainAStoppedGateway();
    void startWhenAlreadyServingRunsNothing();
    void startWithoutCli();
    void startInstallsAndPolls();
    void startThatNeverComesUpReportsTheOutput_data();
    void startThatNeverComesUpReportsTheOutput();
    void startWaitsForAnInstalledLaunchAgent();
    void startRefusesAPortHeldByAnotherProgram();
    void aGatewayThatRefusesOurTokenIsForeign_data();
    void aGatewayThatRefusesOurTokenIsForeign();
    void aListenerThatTookTheTokenIsNotAskedAgain();
    void secondStartWaitsForTheFirst();
    void nodeRepairBeforeStart_data();
    void nodeRepairBeforeStart();
    void stopAndRestart();
};

// Each row gives the launchctl listing, the port, whether a gateway answers there, and whether a
// plist with an error log exists, followed by the status and error that must result.
void tst_OrvaneServiceStatus::decisionTable_data()
{
    QTest::addColumn<std::optional<QString>>("listing");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<bool>("plist");
    QTest::addColumn<QByteArray>("errLog");
    QTest::addColumn<ServiceStatus>("status");
    QTest::addColumn<std::optional<QString>>("lastError");

    const std::optional<QString> none;
    // Not a real message: decisionTable swaps it for the error left by its first check, which is
    // known only at run time.
    const std::optional<QString> earlier("earlier");
    const QString notListening = QStringLiteral("Service process exists but gateway port 18789 is not listening");
    // Only the middle line reports an error. The expected cause is that line without its leading
    // "[t] ", so neither the first nor the last line of the log may be picked.
    const QByteArray causeLog = "[t] [gateway] info: starting\n[t] [gateway] error: Failed to bind: busy\n[t] [gateway] info: bye\n";

    QTest::newRow("process and port") << std::optional(runningListing) << true << true << true << QByteArray()
                                      << ServiceStatus::Running << none;
    QTest::newRow("process without port") << std::optional(runningListing) << false << true << false << QByteArray()
                                          << ServiceStatus::Error << std::optional(notListening);
    // The cause found in the log is appended to the general message after a dash and does not
    // replace it.
    QTest::newRow("process without port, cause in log")
        << std::optional(runningListing) << false << true << true << causeLog << ServiceStatus::Error
        << std::optional(notListening + QStringLiteral(" \u2014 [gateway] error: Failed to bind: busy"));
    // The port decides here: a gateway that answers is Running even if launchctl has no process
    // for it.
    QTest::newRow("PID 0 and port: started by hand") << std::optional(noProcessListing) << true << true << false
                                                      << QByteArray() << ServiceStatus::Running << none;
    // The listing is matched without regard to case. With no plist there is nothing new to report,
    // so the earlier error stays.
    QTest::newRow("not found in capitals, no plist keeps the error")
        << std::optional<QString>("Could Not Find Service \"ai.orvane.gateway\"") << false << true << false
        << QByteArray() << ServiceStatus::Stopped << earlier;
    // With a plist but an empty log, the stop has no known cause, and the old error must go so
    // that it does not pass for the current one.
    QTest::newRow("no output, plist without cause clears the error")
        << none << false << true << true << QByteArray() << ServiceStatus::Stopped << none;
    QTest::newRow("no such process, plist with cause")
        << std::optional<QString>("no such process") << false << true << true << causeLog << ServiceStatus::Stopped
        << std::optional<QString>("[gateway] error: Failed to bind: busy");
    // Something listens but gives no gateway answer, so the result is Error and not Running.
    QTest::newRow("port held by another program")
        << none << true << false << false << QByteArray() << ServiceStatus::Error
        << std::optional<QString>("Gateway port 18789 is in use by another program");
}

void tst_OrvaneServiceStatus::decisionTable()
{
    QFETCH(std::optional<QString>, listing);
    QFETCH(bool, listening);
    QFETCH(bool, gateway);
    QFETCH(bool, plist);
    QFETCH(QByteArray, errLog);
    QFETCH(ServiceStatus, status);
    QFETCH(std::optional<QString>, lastError);

    Harness h;
    h.setListing(listing);
    h.setListening(listening);
    h.gatewayAnswers = gateway;
    if (plist) {
        // The constant is copied first because replace changes the array in place.
        h.home.writeFile("Library/LaunchAgents/ai.orvane.gateway.plist",
                         QByteArray(plistWithLogs).replace("HOME", h.home.path().toUtf8()));
        h.home.writeFile("custom.err.log", errLog);
    }
    // A first check that fails leaves an earlier error that some rows keep.
    h.shell.on("launchctl list", std::optional<QString>(runningListing));
    // A process in the listing with a closed port gives Error in every row, whatever the row's own
    // inputs are.
    h.setListening(false);
    h.check();
    QVERIFY(h.service.lastError().has_value());
    h.setListing(listing);
    h.setListening(listening);
    // QFETCH makes a local copy, so the placeholder can be overwritten with the real message
    // before the second check.
    if (lastError == std::optional<QString>("earlier"))
        lastError = h.service.lastError();

    h.check();
    QCOMPARE(h.service.status(), status);
    QCOMPARE(h.service.lastError(), lastError);
    // Uptime must not outlive the running state, so Stopped and Error both report zero.
    if (status != ServiceStatus::Running)
        QCOMPARE(h.service.uptime(), 0.0);
}

// The first check sets the start time, and 90 s later the uptime is 90. Then the listing shows PID
// 0: the gateway still runs, but not as the agent's process, so the next 30 s are not added and
// the value stays 90 instead of becoming 120.
void tst_OrvaneServiceStatus::uptimeCountsFromStartTimeOnlyForTheAgentsProcess()
{
    Harness h;
    h.setListing(runningListing);
    h.setListening(true);
    h.check();
    h.clock = h.clock.addSecs(90);
    h.check();
    QCOMPARE(h.service.uptime(), 90.0);

    h.setListing(noProcessListing);
    h.clock = h.clock.addSecs(30);
    h.check();
    QCOMPARE(h.service.status(), ServiceStatus::Running);
    QCOMPARE(h.service.uptime(), 90.0);
}

// A change of status resets the counter and the short interval of 4500 ms. Unchanged checks 1 to 5
// keep it, and from the sixth on the next check is 29500 ms away.
void tst_OrvaneServiceStatus::checksStretchAfterSixUnchanged()
{
    Harness h;
    h.check(); // Unknown -> Stopped: a change
    QCOMPARE(h.service.monitorStableTicks(), 0);
    QCOMPARE(h.clock.msecsTo(h.service.nextStatusCheckAt()), 4500);
    for (int unchanged = 1; unchanged <= 7; ++unchanged) {
        h.check();
        QCOMPARE(h.service.monitorStableTicks(), unchanged);
        QCOMPARE(h.clock.msecsTo(h.service.nextStatusCheckAt()), unchanged >= 6 ? 29500 : 4500);
    }
    // An answering gateway turns Stopped into Running, and this one change is enough to drop back
    // to the short interval.
    h.setListening(true);
    h.check();
    QCOMPARE(h.service.monitorStableTicks(), 0);
    QCOMPARE(h.clock.msecsTo(h.service.nextStatusCheckAt()), 4500);
}

void tst_OrvaneServiceStatus::timerTickChecksOnlyWhenDue()
{
    Harness h;
    h.check();
    // The first check has already asked for one listing, so the calls are reset before the ticks
    // are counted.
    h.shell.resetCalls();
    h.clock = h.clock.addMSecs(4000);
    QCoro::waitFor(h.service.statusTimerTick());
    QCOMPARE(h.shell.count("launchctl list"), 0);
    // The check is due 4500 ms after the last one, and reaching that moment exactly is enough:
    // 4000 + 500.
    h.clock = h.clock.addMSecs(500);
    QCoro::waitFor(h.service.statusTimerTick());
    QCOMPARE(h.shell.count("launchctl list"), 1);
}

void tst_OrvaneServiceStatus::timerTickWaitsForTheCheckInFlight()
{
    Harness h;
    // The last argument delays the answer, which keeps the first check in flight while the second
    // tick arrives.
    h.shell.on("launchctl list", [](const QString &) { return FakeShell::output(noProcessListing, 0, 200); });
    // A QCoro task starts running when it is called, so the listing is requested here and not when
    // the task is awaited.
    auto slowTick = h.service.statusTimerTick();
    QCoro::waitFor(h.service.statusTimerTick());
    QCOMPARE(h.shell.count("launchctl list"), 1);
    // The first check has to finish before the clock moves on. The later tick then shows that the
    // in-flight mark was cleared and did not block checking for good.
    QCoro::waitFor(std::move(slowTick));
    h.clock = h.clock.addSecs(5);
    QCoro::waitFor(h.service.statusTimerTick());
    QCOMPARE(h.shell.count("launchctl list"), 2);
}

// A listener is accepted as a gateway by an HTTP 200 together with JSON of the expected shape.
// Neither is enough alone: the 500 row has fitting JSON, and the html row has a 200.
void tst_OrvaneServiceStatus::healthAnswerIdentifiesTheGateway_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("isGateway");
    QTest::newRow("live") << 200 << QByteArray(R"({"ok":true,"status":"live"})") << true;
    // A gateway that is still starting already counts, so the status text need not be "live".
    QTest::newRow("status only") << 200 << QByteArray(R"({"status":"starting"})") << true;
    QTest::newRow("other server's 404") << 404 << QByteArray("Not Found") << false;
    QTest::newRow("error page") << 500 << QByteArray(R"({"ok":false})") << false;
    QTest::newRow("html") << 200 << QByteArray("<html>ok</html>") << false;
    QTest::newRow("unrelated json") << 200 << QByteArray(R"({"name":"x"})") << false;
    QTest::newRow("no answer") << 0 << QByteArray() << false;
}

void tst_OrvaneServiceStatus::healthAnswerIdentifiesTheGateway()
{
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(bool, isGateway);
    QCOMPARE(OrvaneService::isGatewayHealthAnswer(httpStatus, body), isGateway);
}

// The milliseconds are divided by 1000, so 2340000 becomes 2340.0, which is 39 minutes. Zero is a
// valid uptime and differs from having none.
void tst_OrvaneServiceStatus::healthAnswerGivesTheGatewaysUptime_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<double>>("seconds");
    QTest::newRow("39 minutes") << QByteArray(R"({"ok":true,"uptimeMs":2340000})") << std::optional(2340.0);
    QTest::newRow("just up") << QByteArray(R"({"ok":true,"uptimeMs":0})") << std::optional(0.0);
    QTest::newRow("none") << QByteArray(R"({"ok":true})") << std::optional<double>();
    // A number written as text is not converted, and negative or absurdly large values are dropped
    // as well, so the caller gets either a plausible time or none.
    QTest::newRow("text") << QByteArray(R"({"ok":true,"uptimeMs":"2340000"})") << std::optional<double>();
    QTest::newRow("negative") << QByteArray(R"({"ok":true,"uptimeMs":-5})") << std::optional<double>();
    QTest::newRow("beyond reason") << QByteArray(R"({"ok":true,"uptimeMs":1e300})") << std::optional<double>();
}

void tst_OrvaneServiceStatus::healthAnswerGivesTheGatewaysUptime()
{
    QFETCH(QByteArray, body);
    QFETCH(std::optional<double>, seconds);
    QCOMPARE(OrvaneService::healthUptimeSeconds(body), seconds);
}

void tst_OrvaneServiceStatus::controlActionsMakeTheNextTickCheck()
{
    Harness h;
    h.installCli();
    // The first check is a change and the other seven are not, which is past the six needed for
    // the long interval.
    for (int i = 0; i < 8; ++i)
        h.check();
    QCOMPARE(h.clock.msecsTo(h.service.nextStatusCheckAt()), 29500);

    // stop() pauses before it finishes, so the replaced sleeper can look at the schedule in the
    // middle of it. An invalid next time means due at once, and the counter must be back at zero;
    // otherwise a tick could come up to 29.5 s late.
    bool dueDuringStop = false;
    h.service.setSleeper([&](double) -> QCoro::Task<void> {
        dueDuringStop = !h.service.nextStatusCheckAt().isValid() && h.service.monitorStableTicks() == 0;
        co_return;
    });
    QCoro::waitFor(h.service.stop());
    QVERIFY(dueDuringStop);
    // The path is in single quotes and standard error is merged into the output, so the whole
    // command line is compared.
    QVERIFY2(h.shell.lines().contains("'" + h.home.filePath(".npm-global/bin/orvane") + "' gateway stop 2>&1"),
             qPrintable(h.shell.lines().join('\n')));
    QCOMPARE(h.service.status(), ServiceStatus::Stopped);
    QVERIFY(h.service.logs().last().endsWith("Orvane service stopped"));
}

// A check that began before stop() can end after it with an outdated listing. Its result must be
// dropped, or the stopped service would show a status that is no longer true.
void tst_OrvaneServiceStatus::staleCheckDoesNotPublishAfterStop()
{
    Harness h;
    h.installCli();
    // Counts the listings so that only the first one, which belongs to the stale check, reports a
    // process. All later ones return empty output.
    int listings = 0;
    // The first listing is slow and still sees the old gateway.
    h.shell.on("launchctl list", [&listings](const QString &) {
        return ++listings == 1 ? FakeShell::output(runningListing, 0, 300) : FakeShell::output(QString());
    });
    bool stopping = false;
    // The port stays open until the stop command has been run, so both sources change at the same
    // moment.
    h.service.setPortProbe([&stopping](int) -> QCoro::Task<bool> { co_return !stopping; });
    h.shell.on("gateway stop", [&stopping](const QString &) {
        stopping = true;
        return FakeShell::output(QStringLiteral("Stopped ai.orvane.gateway"));
    });
    // The task has already asked for the slow listing when stop() is called, which creates the
    // overlap this test needs.
    auto staleCheck = h.service.checkStatus();
    QCoro::waitFor(h.service.stop());
    QCOMPARE(h.service.status(), ServiceStatus::Stopped);
    // Waiting for the old check to end is essential: only then could it overwrite the status.
    QCoro::waitFor(std::move(staleCheck));
    QCOMPARE(h.service.status(), ServiceStatus::Stopped);
}

// Before any gateway report, the port in the core's configuration is probed, not the default.
void tst_OrvaneServiceStatus::monitoringProbesTheConfiguredPort()
{
    Harness h;
    h.home.writeFile(".orvane/orvane.json", R"({"gateway":{"mode":"local","port":19123}})");
    h.service.startMonitoring(60);
    // The result of startMonitoring is not awaited here, so QTRY_VERIFY keeps the event loop
    // running until the first probe has been recorded or its own time limit is reached.
    QTRY_VERIFY(!h.probedPorts.isEmpty());
    h.service.stopMonitoring();
    QCOMPARE(h.probedPorts.first(), 19123);
    QCOMPARE(h.service.port(), 19123);
}

// The gateway's own report supplies the dashboard address, and the port follows from it. The
// report is costly enough to be limited: not again after 59 s, but again after 60 s.
void tst_OrvaneServiceStatus::gatewayDetailsSetDashboardAndPort()
{
    Harness h;
    h.installCli();
    h.shell.on("gateway status", std::optional<QString>("Service: x\nDashboard: http://127.0.0.1:18789/\nConfig: y"));
    h.check();
    // The reported address is the initial one with a slash at the end. The slash is dropped, so
    // nothing changes.
    QCOMPARE(h.service.dashboardURL(), OrvaneService::initialDashboardURL());
    QCOMPARE(h.shell.count("gateway status"), 1);
    h.clock = h.clock.addSecs(59);
    h.check();
    QCOMPARE(h.shell.count("gateway status"), 1);
    h.clock = h.clock.addSecs(1);
    // The line with the small "dashboard:" is passed over and the one with the capital letter is
    // used, giving port 19002 and not 19001.
    h.shell.on("gateway status", std::optional<QString>("dashboard: https://127.0.0.1:19001/ui/ \nDashboard: http://127.0.0.1:19002/"));
    h.check();
    QCOMPARE(h.service.dashboardURL(), QStringLiteral("http://127.0.0.1:19002"));
    QCOMPARE(h.service.port(), 19002);
    h.clock = h.clock.addSecs(120);
    h.check();
    // Although 120 s have passed there is no third query: once an address other than the initial
    // one has been reported, it is kept, and later probes use its port.
    QCOMPARE(h.shell.count("gateway status"), 2);
    QCOMPARE(h.probedPorts.last(), 19002);
}

void tst_OrvaneServiceStatus::cliProbesExplainAStoppedGateway()
{
    Harness h;
    // An installed agent is needed for a stopped gateway to be explained; its empty dict names no
    // log from which a cause could come.
    h.home.writeFile("Library/LaunchAgents/ai.orvane.gateway.plist", "<plist><dict></dict></plist>");
    // These outputs are not given to the FakeShell, so they can come only from the script being
    // run. The octal pair \303\227 is the UTF-8 form of the multiplication sign that marks a
    // problem line. Of the heading and five problems, the first three problems are kept, trimmed
    // and joined with "; ".
    writeScript(h.home, ".npm-global/bin/orvane",
                "case \"$1\" in\n"
                "--version) echo 2026.7.2 ;;\n"
                "config) printf 'Orvane config\\n\\303\\227 a\\n\\303\\227 b\\n  \\303\\227 c  \\n\\303\\227 d\\n\\303\\227 e\\n'; exit 1 ;;\n"
                "esac\n");
    h.check();
    QCOMPARE(h.service.lastError(), std::optional<QString>(QStringLiteral("\u00d7 a; \u00d7 b; \u00d7 c")));

    // Now every call fails with one line on standard error, including --version. That line becomes
    // the error as it stands, since a CLI that cannot run says nothing about its configuration.
    writeScript(h.home, ".npm-global/bin/orvane",
                "echo 'Orvane: Node.js 20.0.0 or newer is required (current: v18.19.1)' >&2; exit 1\n");
    h.check();
    QCOMPARE(h.service.lastError(),
             std::optional<QString>("Orvane: Node.js 20.0.0 or newer is required (current: v18.19.1)"));
}

// If the gateway already serves, start() succeeds after a single port probe without any shell
// command, so a working gateway is not reinstalled.
void tst_OrvaneServiceStatus::startWhenAlreadyServingRunsNothing()
{
    Harness h;
    h.setListening(true);
    QVERIFY(QCoro::waitFor(h.service.start()).has_value());
    QCOMPARE(h.service.status(), ServiceStatus::Running);
    QVERIFY(h.shell.lines().isEmpty());
    QCOMPARE(h.probedPorts, QList<int>{18789});
    QVERIFY(h.service.logs().last().endsWith("Gateway already serving; skip reinstall"));
    // A second start 5 s later must leave the start time alone, or the uptime would jump back to
    // zero.
    const auto started = h.service.startTime();
    h.clock = h.clock.addSecs(5);
    QVERIFY(QCoro::waitFor(h.service.start()).has_value());
    QCOMPARE(h.service.startTime(), started);
}

// With no CLI in the home and no answer from which, start() fails before it can install. The
// caller gets a short description, while lastError keeps the more detailed text.
void tst_OrvaneServiceStatus::startWithoutCli()
{
    Harness h;
    const auto outcome = QCoro::waitFor(h.service.start());
    QCOMPARE(outcome.error(), ServiceError::notInstalled());
    QCOMPARE(outcome.error().localizedDescription(), QStringLiteral("Orvane is not installed"));
    QCOMPARE(h.service.status(), ServiceStatus::Error);
    QCOMPARE(h.service.lastError(), std::optional<QString>("orvane command not found at any known location"));
}

void tst_OrvaneServiceStatus::startInstallsAndPolls()
{
    Harness h;
    h.installCli();
    int checks = 0;
    // The first listing is empty and later ones show the process, like an agent that appears only
    // once it has been installed.
    h.shell.on("launchctl list", [&checks](const QString &) {
        return FakeShell::output(++checks >= 2 ? runningListing : QString());
    });
    // Installing is what opens the port here, so success proves that start() ran the command and
    // then checked again.
    h.shell.on("gateway install --force", [&h](const QString &) {
        h.setListening(true);
        return FakeShell::output(QStringLiteral("Installed"));
    });
    h.setListening(false);
    QVERIFY(QCoro::waitFor(h.service.start()).has_value());
    QCOMPARE(h.service.status(), ServiceStatus::Running);
    const QString cli = h.home.filePath(".npm-global/bin/orvane");
    QVERIFY(h.shell.lines().contains("'" + cli + "' config set gateway.mode local 2>&1"));
    QVERIFY(h.shell.lines().contains("'" + cli + "' gateway install --force 2>&1"));
    QCOMPARE(h.shell.timeoutOf("gateway install"), 30.0);
    QVERIFY(h.service.logs().last().endsWith("Orvane service started successfully on attempt 1"));
    // One pause of 1.5 s means the first poll already found the gateway.
    QCOMPARE(h.pauses, QList<double>{1.5});
}

// No output and empty output are kept apart: the first is written out as "(no output)" in the log
// and "none" in the message, while the second leaves nothing after the colon.
void tst_OrvaneServiceStatus::startThatNeverComesUpReportsTheOutput_data()
{
    QTest::addColumn<std::optional<QString>>("installOutput");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("message");
    QTest::newRow("no output") << std::optional<QString>() << "Start output: (no output)"
                               << "Service did not start. Output: none";
    QTest::newRow("empty output") << std::optional<QString>("") << "Start output: "
                                  << "Service did not start. Output: ";
    QTest::newRow("text") << std::optional<QString>("Gateway did not start listening within 10s")
                          << "Start output: Gateway did not start listening within 10s"
                          << "Service did not start. Output: Gateway did not start listening within 10s";
}

void tst_OrvaneServiceStatus::startThatNeverComesUpReportsTheOutput()
{
    QFETCH(std::optional<QString>, installOutput);
    QFETCH(QString, logLine);
    QFETCH(QString, message);
    Harness h;
    h.installCli();
    h.shell.on("gateway install", installOutput);
    const auto outcome = QCoro::waitFor(h.service.start());
    QCOMPARE(outcome.error(), ServiceError::commandFailed(message));
    QCOMPARE(outcome.error().localizedDescription(), "Service command failed: " + message);
    QCOMPARE(h.service.lastError(), std::optional<QString>(message));
    QCOMPARE(h.service.status(), ServiceStatus::Error);
    // Nine polls with mostly growing pauses add up to 28 s on the simulated clock. The port never
    // opens, so the full list is used up before start() gives up.
    QCOMPARE(h.pauses, (QList<double>{1.5, 2.0, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0}));
    // The "] " before the message ties the comparison to the end of the time stamp, so the whole
    // message must match and not just its tail.
    QVERIFY(std::any_of(h.service.logs().cbegin(), h.service.logs().cend(),
                        [&](const QString &entry) { return entry.endsWith("] " + logLine); }));
    QVERIFY(std::any_of(h.service.logs().cbegin(), h.service.logs().cend(),
                        [](const QString &entry) { return entry.endsWith("] Status check attempt 9: Stopped"); }));
}

// With a plist present the agent may be coming up by itself, so start() waits before it acts. If
// waiting is not enough, it asks for a restart; in neither case does it install.
void tst_OrvaneServiceStatus::startWaitsForAnInstalledLaunchAgent()
{
    Harness h;
    h.installCli();
    h.home.writeFile("Library/LaunchAgents/ai.orvane.gateway.plist", "<plist><dict></dict></plist>");
    int probes = 0;
    // The first probe is the check on entry. Then one follows each pause of 2, 3 and 4 s, so the
    // fourth probe, the first to succeed, is attempt 3.
    h.service.setPortProbe([&probes](int) -> QCoro::Task<bool> { co_return ++probes >= 4; });
    QVERIFY(QCoro::waitFor(h.service.start()).has_value());
    QCOMPARE(h.service.status(), ServiceStatus::Running);
    QCOMPARE(h.pauses, (QList<double>{2, 3, 4}));
    QCOMPARE(h.shell.count("gateway install"), 0);
    QCOMPARE(h.shell.count("gateway restart"), 0);
    QVERIFY(h.service.logs().last().endsWith("Orvane service started during post-install wait (attempt 3)"));

    Harness kick;
    kick.installCli();
    kick.home.writeFile("Library/LaunchAgents/ai.orvane.gateway.plist", "<plist><dict></dict></plist>");
    // Here the port opens only through the restart command, so the waiting phase runs out first
    // and exactly one restart must follow.
    kick.shell.on("gateway restart", [&kick](const QString &) {
        kick.setListening(true);
        return FakeShell::output(QString("Restarted"));
    });
    QVERIFY(QCoro::waitFor(kick.service.start()).has_value());
    QCOMPARE(kick.shell.count("gateway restart 2>&1"), 1);
    QCOMPARE(kick.shell.count("gateway install"), 0);
}

// Installing would not help while another program holds the port, so start() must fail without
// trying and name the port in the error.
void tst_OrvaneServiceStatus::startRefusesAPortHeldByAnotherProgram()
{
    Harness h;
    h.installCli();
    h.setListening(true);
    h.gatewayAnswers = false;
    const auto outcome = QCoro::waitFor(h.service.start());
    QVERIFY(!outcome);
    QCOMPARE(h.service.status(), ServiceStatus::Error);
    QCOMPARE(h.service.lastError(), std::optional<QString>("Gateway port 18789 is in use by another program"));
    QCOMPARE(h.shell.count("gateway install"), 0);
}

// The rows vary who holds the port. The token column tells whether that process may be shown our
// token: only one of this user whose environment names this home.
void tst_OrvaneServiceStatus::aGatewayThatRefusesOurTokenIsForeign_data()
{
    QTest::addColumn<bool>("starting");
    QTest::addColumn<std::optional<PortHolder>>("holder");
    QTest::addColumn<bool>("askedForTheToken");
    QTest::addColumn<QString>("named");
    const QByteArray elsewhere = "HOME=/srv/elsewhere\0";
    // The next user id is certain to differ from that of the test process. No pid or environment
    // is known, so the message can give only the user name.
    QTest::newRow("start, another user's")
        << true << std::optional(PortHolder{::geteuid() + 1, QStringLiteral("bob"), std::nullopt, std::nullopt}) << false
        << QStringLiteral("run by bob");
    QTest::newRow("status, ours by user, another home's core")
        << false << std::optional(PortHolder{::geteuid(), QStringLiteral("alice"), qint64(777), elsewhere}) << false
        << QStringLiteral("alice, pid 777");
    // Same user, but with no readable environment the home cannot be confirmed, so the process is
    // treated like a stranger and no token is offered.
    QTest::newRow("status, its environment unreadable")
        << false << std::optional(PortHolder{::geteuid(), QStringLiteral("alice"), qint64(777), std::nullopt}) << false
        << QStringLiteral("alice, pid 777");
    // The only row that reaches the token check. THISHOME is replaced with the test home, and the
    // refusal then makes the gateway foreign.
    QTest::newRow("status, an older one of this home")
        << false << std::optional(PortHolder{::geteuid(), QStringLiteral("alice"), qint64(777), "HOME=THISHOME\0"}) << true
        << QStringLiteral("alice, pid 777");
    // With no holder found there is no name to give, so the message speaks of another gateway.
    QTest::newRow("status, nobody to name") << false << std::optional<PortHolder>() << false << QStringLiteral("another gateway:");
}

// Something answers /health on the port like our gateway but is another
// user's, runs another home's core, or refuses the token the app wrote: not
// ours, whatever it says; only one of this home is ever offered the token,
// and the user is told who holds the port and what to do.
void tst_OrvaneServiceStatus::aGatewayThatRefusesOurTokenIsForeign()
{
    QFETCH(bool, starting);
    QFETCH(std::optional<PortHolder>, holder);
    QFETCH(bool, askedForTheToken);
    QFETCH(QString, named);
    Harness h;
    // The data function runs before the test home exists, so its path can be filled in only here.
    if (holder && holder->environment)
        holder->environment->replace("THISHOME", h.home.path().toLocal8Bit());
    h.portHolder = holder;
    h.installCli();
    h.home.writeFile(".orvane/orvane.json", R"({"gateway": {"port": 18789, "auth": {"token": "ours"}}})");
    // The listing, the port and the health answer all look right, so without the holder and token
    // checks the result would be Running.
    h.setListing(runningListing);
    h.setListening(true);
    QStringList offered;
    // Answers false, meaning the token was refused, and notes each token it was given. The list
    // therefore shows both whether the check ran and that it used the token from the
    // configuration.
    h.service.setTokenCheck([&offered](int, QString token) -> QCoro::Task<std::optional<bool>> {
        offered.append(token);
        co_return false;
    });
    if (starting) {
        QVERIFY(!QCoro::waitFor(h.service.start()));
        QCOMPARE(h.shell.count("gateway install"), 0);
    } else {
        h.check();
    }
    QCOMPARE(offered, askedForTheToken ? QStringList{QStringLiteral("ours")} : QStringList());
    QCOMPARE(h.service.status(), ServiceStatus::Error);
    QVERIFY(h.service.foreignGateway());
    // The environment serves only to identify the process and is removed from what the service
    // exposes, since it may hold private values.
    QVERIFY(!h.service.foreignGateway()->environment);
    QVERIFY2(h.service.lastErrorText().contains(QStringLiteral("18789")), qPrintable(h.service.lastErrorText()));
    QVERIFY2(h.service.lastErrorText().contains(named), qPrintable(h.service.lastErrorText()));
    QVERIFY(h.service.logs().join('\n').contains(h.service.lastErrorText()));

    // Once our own gateway holds the port again, the notice goes.
    h.portHolder = gatewayOfHome(h.home.path());
    // The same service has to recover: with the holder ours and the token accepted, both the
    // foreign gateway and the error must be cleared, not just the status.
    h.service.setTokenCheck([](int, QString) -> QCoro::Task<std::optional<bool>> { co_return true; });
    h.check();
    QCOMPARE(h.service.status(), ServiceStatus::Running);
    QVERIFY(!h.service.foreignGateway());
    QVERIFY(!h.service.lastError());
}

// An accepted token holds for as long as the port stays open. Once a check has seen it closed,
// whoever listens next may be a different process, so the token is checked again: one check after
// two rounds, two after the gap.
void tst_OrvaneServiceStatus::aListenerThatTookTheTokenIsNotAskedAgain()
{
    Harness h;
    h.home.writeFile(".orvane/orvane.json", R"({"gateway": {"auth": {"token": "ours"}}})");
    h.setListening(true);
    int checks = 0;
    h.service.setTokenCheck([&checks](int, QString) -> QCoro::Task<std::optional<bool>> {
        ++checks;
        co_return true;
    });
    h.check();
    h.check();
    QCOMPARE(checks, 1);
    QCOMPARE(h.service.status(), ServiceStatus::Running);
    h.setListening(false);
    h.check();
    h.setListening(true);
    h.check();
    QCOMPARE(checks, 2);
}

void tst_OrvaneServiceStatus::secondStartWaitsForTheFirst()
{
    Harness h;
    h.installCli();
    // The usual sleeper returns at once, which could let the first start finish before the second
    // is made. A real 5 ms pause per poll keeps it in flight.
    h.service.setSleeper([](double) -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(5)); });
    auto first = h.service.start();
    auto second = h.service.start();
    const auto secondOutcome = QCoro::waitFor(std::move(second));
    // Has to be checked before first is awaited: it shows that the second call returned only after
    // the first had ended.
    QVERIFY(first.isReady());
    // Both callers get the same outcome, here a failure because the port never opens, and only one
    // install was run.
    QCOMPARE(secondOutcome, QCoro::waitFor(std::move(first)));
    QVERIFY(!secondOutcome);
    QCOMPARE(h.shell.count("gateway install"), 1);
    QVERIFY(h.service.logs().join('\n').contains("Start already in flight; not launching a parallel install"));
}

// Rows combine whether the bundled Node exists, whether it meets the requirement and whether
// reinstalling works. A satisfied requirement must leave no trace in the log.
void tst_OrvaneServiceStatus::nodeRepairBeforeStart_data()
{
    QTest::addColumn<bool>("nodeInstalled");
    QTest::addColumn<bool>("satisfied");
    QTest::addColumn<bool>("installSucceeds");
    QTest::addColumn<QStringList>("expectedLogs");
    QTest::newRow("satisfied: silent") << true << true << true << QStringList();
    QTest::newRow("missing node reinstalled")
        << false << false << true
        << QStringList{"Node missing is outside core requirement >=22.0.0; reinstalling bundled Node v24.18.0",
                       "Bundled Node reinstalled before gateway start"};
    QTest::newRow("old node, install fails")
        << true << false << false
        << QStringList{"Node v18.19.1 is outside core requirement >=22.0.0; reinstalling bundled Node v24.18.0",
                       "Could not reinstall bundled Node: bundled Node tarball missing from app resources"};
}

void tst_OrvaneServiceStatus::nodeRepairBeforeStart()
{
    QFETCH(bool, nodeInstalled);
    QFETCH(bool, satisfied);
    QFETCH(bool, installSucceeds);
    QFETCH(QStringList, expectedLogs);
    Harness h;
    h.installCli();
    if (nodeInstalled)
        writeScript(h.home, ".orvane/node/bin/node", "exit 0");
    // The closing quote belongs to the key, so it matches a quoted path ending in node and not the
    // version query of the CLI. The newline must be trimmed, as the log line expects plain
    // v18.19.1.
    h.shell.on("node' --version", std::optional<QString>("v18.19.1\n"));
    QStringList order;
    h.shell.on("gateway install", [&order](const QString &) {
        order.append("install");
        return FakeShell::output(QString());
    });
    NodeRuntimeHooks hooks;
    // The hook ignores the version it is handed and returns the row's answer, so v18.19.1 passes
    // in the first row and fails in the last.
    hooks.requirement = [satisfied]() -> std::optional<NodeRuntimeRequirementCheck> {
        return NodeRuntimeRequirementCheck{">=22.0.0", [satisfied](const std::optional<QString> &) { return satisfied; }};
    };
    hooks.installBundledNode = [&order, installSucceeds]() -> QCoro::Task<std::expected<void, QString>> {
        order.append("node");
        if (installSucceeds)
            co_return std::expected<void, QString>{};
        co_return std::unexpected(QStringLiteral("bundled Node tarball missing from app resources"));
    };
    h.service.setNodeRuntimeHooks(hooks);
    // The outcome is not looked at: the port never opens, so the start fails in every row. Only
    // the order of the steps and the log matter.
    QCoro::waitFor(h.service.start());

    QStringList repairLogs;
    // Each entry is cut after its first "] " to remove the time stamp, then filtered by the words
    // the repair messages contain, since start() logs other lines too.
    for (const QString &entry : h.service.logs()) {
        const QString message = entry.mid(entry.indexOf("] ") + 2);
        if (message.contains("Node ") || message.contains("bundled Node"))
            repairLogs.append(message);
    }
    QCOMPARE(repairLogs, expectedLogs);
    // The repair has to come before the install, because the gateway is started with that Node.
    QCOMPARE(order.first(), expectedLogs.isEmpty() ? QStringLiteral("install") : QStringLiteral("node"));
    // If a bundled Node exists, the CLI is run through it explicitly, with both paths quoted. The
    // row with the failed repair checks this too, so a failed repair does not keep start() from
    // going on to install.
    if (nodeInstalled)
        QVERIFY(h.shell.lines().contains("'" + h.home.filePath(".orvane/node/bin/node") + "' '"
                                         + h.home.filePath(".npm-global/bin/orvane") + "' gateway install --force 2>&1"));
}

// No CLI is installed here, so both actions fall back to the bare command name and leave the
// search to the shell's PATH.
void tst_OrvaneServiceStatus::stopAndRestart()
{
    Harness h;
    QCoro::waitFor(h.service.stop());
    // The lookup comes before the stop command, and its standard error is discarded so that a
    // message from which is not taken for a path.
    QCOMPARE(h.shell.lines().at(0), QStringLiteral("which orvane 2>/dev/null"));
    QVERIFY(h.shell.lines().contains("orvane gateway stop 2>&1"));
    QCOMPARE(h.service.status(), ServiceStatus::Stopped);

    // Nothing opens the port yet, so the restart command runs but the following check finds no
    // gateway and the call fails.
    const auto failed = QCoro::waitFor(h.service.restart());
    QCOMPARE(failed.error(), ServiceError::commandFailed("Service did not restart"));
    QCOMPARE(h.service.lastError(), std::optional<QString>("Service did not restart"));
    QVERIFY(h.shell.lines().contains("orvane gateway restart 2>&1"));
    // The list covers both calls, with the pause made by stop() first.
    QCOMPARE(h.pauses, (QList<double>{2, 3}));

    // From here on the restart command opens the port, so the same service succeeds after its
    // earlier failure.
    h.shell.on("gateway restart", [&h](const QString &) {
        h.setListening(true);
        return FakeShell::output(QString("Restarted"));
    });
    QVERIFY(QCoro::waitFor(h.service.restart()).has_value());
    QCOMPARE(h.service.status(), ServiceStatus::Running);
    QVERIFY(h.service.logs().last().endsWith("Orvane service restarted successfully"));
}

QTEST_GUILESS_MAIN(tst_OrvaneServiceStatus)
#include "tst_OrvaneServiceStatus.moc"
