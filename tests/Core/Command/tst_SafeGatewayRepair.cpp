/*
 * Drives the safe repair of the gateway with scripted answers in place of real commands. Two tests
 * run the coordinator alone, with a ScriptedCli and a callback that says whether the gateway
 * recovered; the other two go through OrvaneService with a FakeShell. The path is: version and
 * help, then the two settings, each read, written if wrong and read back, then the safe restart,
 * the wait for recovery and the channel status. A step that fails decides the outcome, so the
 * tests also check which commands have not run.
 */
#include "Core/Command/OrvaneService.h"
#include "Core/Command/SafeGatewayRepairCoordinator.h"

#include "FakeShell.h"
#include "ScriptedCli.h"
#include "TestHome.h"

#include <QTest>

#include <unistd.h>

using Outcome = SafeGatewayRepairOutcome;
using Step = SafeGatewayConfigurationStep;

class tst_SafeGatewayRepair : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void noConfigurationCommandWithoutSafeRestart();
    void recoveryWaitsForANewListener();
    void serviceLogsTheOutcome();
};

// Rows run capable first and then register the answers that differ. A later answer has to win over
// an earlier one for the same command, so that order matters. mustNotRun lists pieces of command
// lines that may not occur.
void tst_SafeGatewayRepair::outcomes_data()
{
    QTest::addColumn<std::function<void(ScriptedCli &)>>("script");
    QTest::addColumn<bool>("recovers");
    QTest::addColumn<Outcome>("expected");
    QTest::addColumn<QStringList>("mustNotRun");

    // Answers for a repair that goes through: supported, both settings right, restart scheduled.
    // The channel status is left without an answer.
    const auto capable = [](ScriptedCli &cli) {
        cli.on("--version", std::optional<QString>("2026.7.2"));
        cli.on("restart --help", std::optional(safeRestartHelp));
        cli.settingsInForce();
        cli.on("restart --safe", std::optional(safeRestartAnswer("scheduled")));
    };
    using Script = std::function<void(ScriptedCli &)>;

    // Settings already in force are not written again. Without a channel status the restart still
    // counts as scheduled, only with the DingTalk flag false.
    QTest::newRow("scheduled, no DingTalk") << Script(capable) << true << Outcome::scheduled(false)
                                            << QStringList{"config set"};
    QTest::newRow("scheduled, DingTalk ready")
        << Script([capable](ScriptedCli &cli) {
               capable(cli);
               cli.on("channels status", std::optional<QString>("- DingTalk default: enabled, configured, running"));
           })
        << true << Outcome::scheduled(true) << QStringList();
    // The help lacks the word on waiting indefinitely, so neither a config command nor the restart
    // may follow.
    QTest::newRow("upgrade required") << Script([](ScriptedCli &cli) {
        cli.on("--version", std::optional<QString>("2026.6.10"));
        cli.on("restart --help", std::optional<QString>("--safe --json gateway.reload.deferralTimeoutMs"));
    }) << true << Outcome::upgradeRequired("2026.6.10", "2026.7.1-2") << QStringList{"config", "--safe --json 2>&1"};
    QTest::newRow("deferral write exits 1") << Script([capable](ScriptedCli &cli) {
        capable(cli);
        cli.on("config get gateway.reload.deferralTimeoutMs", std::optional<QString>("30000"));
        cli.on("config set gateway.reload.deferralTimeoutMs", std::optional<QString>("Error: locked"), 1);
    }) << true << Outcome::configurationFailed(Step::WriteDeferralTimeout) << QStringList{"session.dmScope"};
    // The write reports success, but the value read back is still 30000, so the failure belongs to
    // the verify step and not to the write.
    QTest::newRow("deferral reads back 30000") << Script([capable](ScriptedCli &cli) {
        capable(cli);
        cli.on("config get gateway.reload.deferralTimeoutMs", std::optional<QString>("30000"));
        cli.on("config set gateway.reload.deferralTimeoutMs", std::optional<QString>("Set"));
    }) << true << Outcome::configurationFailed(Step::VerifyDeferralTimeout) << QStringList{"session.dmScope"};
    QTest::newRow("dm scope written then right") << Script([capable](ScriptedCli &cli) {
        capable(cli);
        // Shared because the answer is called during the repair, after this script has returned.
        // The first read counts to 1 and gives "main", which triggers the write; the second gives
        // the right value.
        auto reads = std::make_shared<int>(0);
        cli.on("config get session.dmScope", [reads] {
            return ScriptedCli::Answer{QString(++*reads == 1 ? "\"main\"" : "\"per-channel-peer\""), 0};
        });
        cli.on("config set session.dmScope", std::optional<QString>("Set"));
    }) << true << Outcome::scheduled(false) << QStringList{"config set gateway"};
    QTest::newRow("dm scope write fails") << Script([capable](ScriptedCli &cli) {
        capable(cli);
        // A read that fails is treated like a wrong value: the repair goes on to the write, and
        // the write's failure is what gets reported.
        cli.on("config get session.dmScope", std::optional<QString>("Error: config path not found"), 1);
        cli.on("config set session.dmScope", std::optional<QString>("Error"), 1);
    }) << true << Outcome::configurationFailed(Step::WriteDMScope) << QStringList{"--safe --json"};
    QTest::newRow("restart cut off by its time-out") << Script([capable](ScriptedCli &cli) {
        capable(cli);
        // Status 0 with no output: the missing output alone has to make the restart fail.
        cli.on("restart --safe", [] { return ScriptedCli::Answer{std::nullopt, 0}; });
    }) << true << Outcome::safeRestartFailed() << QStringList{"channels status"};
    QTest::newRow("restart not accepted") << Script([capable](ScriptedCli &cli) {
        capable(cli);
        // The command exits with 0, so only the decoded ok can tell that the restart was refused.
        cli.on("restart --safe", std::optional<QString>("{\"ok\": false, \"result\": \"scheduled\", \"preflight\": {\"safe\": true, \"counts\": {}}}"));
    }) << true << Outcome::safeRestartFailed() << QStringList();
    QTest::newRow("restart exits 1") << Script([capable](ScriptedCli &cli) {
        capable(cli);
        cli.on("restart --safe", std::optional<QString>("Error: gateway is not running"), 1);
    }) << true << Outcome::safeRestartFailed() << QStringList();
    // recovers is false, yet the outcome is not a recovery failure, because a deferred restart is
    // not waited for. The 3 is 2 + 1 from the counts.
    QTest::newRow("deferred does not wait") << Script([capable](ScriptedCli &cli) {
        capable(cli);
        cli.on("restart --safe", std::optional(safeRestartAnswer("deferred", "{\"queueSize\": 2, \"activeTasks\": 1}")));
    }) << false << Outcome::deferred(3) << QStringList{"channels status"};
    QTest::newRow("coalesced") << Script([capable](ScriptedCli &cli) {
        capable(cli);
        cli.on("restart --safe", std::optional(safeRestartAnswer("coalesced", "{\"totalActive\": 4}")));
    }) << false << Outcome::coalesced(4) << QStringList();
    // The restart was scheduled but the gateway did not come back, so asking for the channel
    // status is pointless.
    QTest::newRow("no recovery") << Script(capable) << false << Outcome::recoveryVerificationFailed()
                                 << QStringList{"channels status"};
}

void tst_SafeGatewayRepair::outcomes()
{
    QFETCH(std::function<void(ScriptedCli &)>, script);
    QFETCH(bool, recovers);
    QFETCH(Outcome, expected);
    QFETCH(QStringList, mustNotRun);
    ScriptedCli cli;
    script(cli);
    int waits = 0;
    // Stands in for the wait for recovery and counts its calls, so that skipping the wait can be
    // checked below.
    SafeGatewayRepairCoordinator coordinator(cli.function(), [&waits, recovers]() -> QCoro::Task<bool> {
        ++waits;
        co_return recovers;
    });
    const Outcome outcome = QCoro::waitFor(coordinator.repair());
    // Compared before the outcome itself, so that a mismatch is reported as readable text.
    QCOMPARE(outcome.logText(), expected.logText());
    QCOMPARE(outcome, expected);
    for (const QString &command : mustNotRun)
        QVERIFY2(cli.count(command) == 0, qPrintable(command));
    if (expected.kind == Outcome::Kind::Deferred || expected.kind == Outcome::Kind::Coalesced)
        QCOMPARE(waits, 0);
}

// The version is new enough, but the help says "forever" and not "indefinitely". The exact list
// proves that the two queries ran in this order and nothing after them.
void tst_SafeGatewayRepair::noConfigurationCommandWithoutSafeRestart()
{
    ScriptedCli cli;
    cli.on("--version", std::optional<QString>("2026.7.2"));
    cli.on("restart --help", std::optional<QString>("--safe --json gateway.reload.deferralTimeoutMs (waits forever)"));
    SafeGatewayRepairCoordinator coordinator(cli.function(), []() -> QCoro::Task<bool> { co_return true; });
    QCOMPARE(QCoro::waitFor(coordinator.repair()).kind, Outcome::Kind::UpgradeRequired);
    QCOMPARE(cli.lines(), (QStringList{"orvane --version 2>&1", "orvane gateway restart --help 2>&1"}));
}

// Recovery means a listener other than the one seen before the restart; a port that answers is not
// enough.
void tst_SafeGatewayRepair::recoveryWaitsForANewListener()
{
    TestHome home;
    FakeShell shell;
    OrvaneService service(nullptr);
    service.setShellRunner(shell.function());
    int sleeps = 0;
    // Returns at once, so the full run of retries takes no real time.
    service.setSleeper([&sleeps](double) -> QCoro::Task<void> {
        ++sleeps;
        co_return;
    });
    service.setGatewayProbe([](int) -> QCoro::Task<bool> { co_return true; });
    // Captured by reference, so the last case can close the port without a new probe.
    bool portListens = true;
    service.setPortProbe([&portListens](int) -> QCoro::Task<bool> { co_return portListens; });
    // What listens is this home's gateway.
    service.setPortHolderLookup([&home](int) -> QCoro::Task<std::optional<PortHolder>> {
        // The holder has this user's id and an environment naming the test home; the NUL ends the
        // entry as in a process's environment block.
        co_return PortHolder{::geteuid(), QString(), qint64(777), "HOME=" + home.path().toLocal8Bit() + '\0'};
    });
    shell.on("lsof -ti tcp:18789 -sTCP:LISTEN 2>/dev/null | head -n 1", std::optional<QString>("4100"));

    // The old process 4100 is still listening, so each look-up finds no change and the wait runs
    // out. The two counts below pin the number of attempts, so a new retry limit changes both.
    QVERIFY(!QCoro::waitFor(service.waitForSafeRestartRecovery(QString("4100"))));
    QCOMPARE(shell.count("head -n 1"), 45);
    QCOMPARE(sleeps, 46);

    // With no earlier process to compare against, the listener that is found counts as recovered.
    QVERIFY(QCoro::waitFor(service.waitForSafeRestartRecovery(std::nullopt)));
    QCOMPARE(service.status(), ServiceStatus::Running);

    portListens = false;
    // 4099 differs from the 4100 that the shell reports, so only the closed port can make this
    // fail.
    QVERIFY(!QCoro::waitFor(service.waitForSafeRestartRecovery(QString("4099"))));
}

// Only the version has an answer. The missing help makes the upgrade necessary, which ends the
// repair early and keeps the log short.
void tst_SafeGatewayRepair::serviceLogsTheOutcome()
{
    TestHome home;
    FakeShell shell;
    OrvaneService service(nullptr);
    service.setShellRunner(shell.function());
    shell.on("--version", std::optional<QString>("2026.6.10"));
    const Outcome outcome = QCoro::waitFor(service.safeRepairGateway());
    QCOMPARE(outcome, Outcome::upgradeRequired("2026.6.10", "2026.7.1-2"));
    // endsWith leaves room for whatever the service puts in front of a message.
    QVERIFY(service.logs().first().endsWith("Safe repair: checking core capability and required settings"));
    QVERIFY(service.logs().last().endsWith(
        "Safe repair: finished with upgradeRequired(installedVersion: \"2026.6.10\", minimum: 2026.7.1-2)"));
}

QTEST_GUILESS_MAIN(tst_SafeGatewayRepair)
#include "tst_SafeGatewayRepair.moc"
