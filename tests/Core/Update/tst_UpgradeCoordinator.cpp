/*
 * Scripts the answers an upgrade gets at its various steps, runs the check for a newer bundled
 * core, and compares the final phase, payload, progress, log and failure memory with what that
 * exit should leave. The tests get a fresh temporary home with a settings file inside it, and a
 * manifest written anew into an overridden resource folder, so a spoilt file does not reach the
 * next test. wait() turns the asynchronous flow into a blocking call by spinning the event loop.
 * Other tests call single steps directly (shell, swap, rollback, verification, marker, pruning,
 * recovery) and look at the files these leave in the home.
 */
#include "ScriptedUpgradeCoordinator.h"

#include "Core/Install/BundledResources.h"
#include "Core/Update/OrvaneCoreUpgradeFailureMemory.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

using PhaseKind = OrvaneCoreUpgradePhase::Kind;

namespace {

// The target 2026.7.2 and the archive name come back in the expected texts of the tables below, so
// changing them here means changing those rows too.
const QByteArray manifest = R"({"version": 1, "orvaneVersion": "2026.7.2", "bundleName": "orvane-bundle.tar.gz"})";

// Lets a plain test function run a coroutine to its end. On a timeout the macro records the
// failure and returns from this function alone, so the caller goes on to its next line.
void wait(QCoro::Task<void> task)
{
    bool done = false;
    // The task and the flag are passed as parameters because parameters live in the coroutine
    // frame. Captures would live in the temporary closure, which is gone after this statement
    // while the coroutine may still be suspended.
    [](QCoro::Task<void> t, bool &flag) -> QCoro::Task<void> {
        co_await t;
        flag = true;
    }(std::move(task), done);
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
}

// Lines of the log without their time stamps.
QStringList logMessages(const QString &log)
{
    QStringList messages;
    // Keeps what follows the first "] ", so "[time] a] b" gives "a] b". When a message has several
    // lines, those after its first have no stamp, and such a line without "] " becomes an empty
    // string here; tests of multi-line output therefore read the raw log.
    for (const QString &line : log.split('\n', Qt::SkipEmptyParts))
        messages << line.section("] ", 1);
    return messages;
}

// The target is stored as written, so a relative one is resolved from the folder of the link, and
// it need not exist. The tests use this to make dangling links. Returns false when something is
// already at the link's path.
bool makeLink(const QString &target, const QString &link)
{
    QDir().mkpath(QFileInfo(link).path());
    return QFile::link(target, link);
}

} // namespace

class tst_UpgradeCoordinator : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // This folder outlives the single test, unlike the home; init() must therefore rewrite the
    // manifest that a test has removed or overwritten.
    QTemporaryDir m_resources;
    // Lies inside the temporary home, so a failure record stored by one test is gone before the
    // next.
    QString m_defaults;

    // Must be called after init() has set the path. A new object also starts without an attempt
    // behind it, which matters because a second unforced check on the same object is refused.
    std::unique_ptr<ScriptedUpgradeCoordinator> coordinator()
    {
        return std::make_unique<ScriptedUpgradeCoordinator>(m_defaults);
    }

    // Plants a record of two failed upgrades to 2026.7.2 in the given past: hoursAgo 23 is stored
    // as now minus 82800 seconds. Call it before the check that is to read the record.
    void storeFailureMemory(const QString &appVersion, qint64 hoursAgo)
    {
        const OrvaneCoreUpgradeFailureMemory memory{"2026.7.2", appVersion, 2,
                                                    QDateTime::currentDateTimeUtc().addSecs(-hoursAgo * 3600)};
        // The QSettings object is a temporary, so it is destroyed at the end of the statement and
        // writes the file then.
        QSettings(m_defaults, QSettings::IniFormat).setValue("orvaneCoreUpgradeFailure", memory.encode());
    }

private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test, so rows are as
    // independent as separate tests.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_defaults = m_home->filePath("defaults.ini");
        QFile file(m_resources.filePath("orvane-core-version.json"));
        // Truncate replaces whatever the previous test left. The file is closed when init()
        // returns, so the manifest is on disk before the test body starts.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(manifest);
        BundledResources::setDirectoryOverride(m_resources.path());
    }

    void cleanup()
    {
        BundledResources::clearDirectoryOverride();
        m_home.reset();
    }

    // The payload depends on the phase: a version for UpToDate and Upgraded, a reason for Failed
    // and RolledBack, nothing for Idle. The progress is the value at which the flow stopped. An
    // empty lastLine means that the last log line is not compared.
    void flowExits_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("lastLine");

        QTest::newRow("no manifest") << "noManifest" << int(PhaseKind::Idle) << "" << 0.0
                                     << "No bundled Orvane core manifest found; skipping core upgrade";
        // A manifest that cannot be read is a failure, while a missing one is a quiet return to
        // Idle; the two rows keep these cases apart.
        QTest::newRow("undecodable manifest")
            << "badManifest" << int(PhaseKind::Failed) << "The data couldn't be read because it isn't in the correct format."
            << 0.05 << "Core upgrade failed: The data couldn't be read because it isn't in the correct format.";
        QTest::newRow("running core current") << "current" << int(PhaseKind::UpToDate) << "2026.7.2" << 1.0
                                              << "Orvane core 2026.7.2 is already current for bundled 2026.7.2";
        QTest::newRow("running version unknown")
            << "unknown" << int(PhaseKind::Idle) << "" << 0.0
            << "Cannot determine the running Orvane version; skipping rather than swapping blind";
        QTest::newRow("gateway stops serving in the idle window")
            << "silentAfterIdle" << int(PhaseKind::Idle) << "" << 0.0
            << "Skipping core upgrade: gateway is not serving; wait until idle and healthy";
        // The same log line as for "running core current", but the phase is Idle with progress
        // 0.0, because the version became current only after the upgrade had been found necessary.
        QTest::newRow("core already upgraded during the idle window")
            << "currentAfterIdle" << int(PhaseKind::Idle) << "" << 0.0
            << "Orvane core 2026.7.2 is already current for bundled 2026.7.2";
        QTest::newRow("recent failure") << "recentFailure" << int(PhaseKind::Failed)
                                        << "Upgrade to 2026.7.2 failed previously; not retrying yet" << 0.0 << "";
        QTest::newRow("archive missing") << "noArchive" << int(PhaseKind::Failed)
                                         << "bundled orvane-bundle.tar.gz is missing" << 0.0
                                         << "Not swapping to 2026.7.2: bundled orvane-bundle.tar.gz is missing";
        QTest::newRow("node unsatisfiable") << "node" << int(PhaseKind::Failed) << "node too old" << 0.05
                                            << "Core upgrade failed: node too old";
        QTest::newRow("staging fails") << "staging" << int(PhaseKind::Failed) << "tar broke" << 0.05
                                       << "Core upgrade failed: tar broke";
        QTest::newRow("verification fails")
            << "verify" << int(PhaseKind::Failed) << "Staged Orvane core verification failed. Expected 2026.7.2, got 2026.7.1"
            << 0.25 << "Core upgrade failed: Staged Orvane core verification failed. Expected 2026.7.2, got 2026.7.1";
        // The three gate rows end in the same phase and payload, so the log has to tell them
        // apart. This one leaves lastLine empty because the log ends with the multi-line gate
        // output, which gateLogsTheMatchingLineThenTheWholeOutput() checks.
        QTest::newRow("gate phrase") << "gatePhrase" << int(PhaseKind::Failed) << "upgrade gate blocked 2026.7.2" << 0.0
                                     << "";
        QTest::newRow("gate could not run") << "gateDidNotRun" << int(PhaseKind::Failed) << "upgrade gate blocked 2026.7.2"
                                            << 0.0 << "Not upgrading to 2026.7.2: staged-core pre-check could not run";
        QTest::newRow("blockers on disk") << "blockers" << int(PhaseKind::Failed) << "upgrade gate blocked 2026.7.2" << 0.0
                                          << "  - duplicate loadable plugin still on disk: tool";
        // Marks the border between the two kinds of failure: a swap that fails at 0.55 ends as
        // Failed, whereas the failures from 0.65 on happen with the new core in place and end as
        // RolledBack.
        QTest::newRow("swap fails") << "swap" << int(PhaseKind::Failed) << "Orvane install directory is missing: /staged"
                                    << 0.55 << "Core upgrade failed: Orvane install directory is missing: /staged";
        QTest::newRow("install fails") << "install" << int(PhaseKind::RolledBack) << "Command execution failed: " << 0.65
                                       << "Core upgrade failed: Command execution failed: ";
        QTest::newRow("gateway never ready") << "ready" << int(PhaseKind::RolledBack) << "gateway silent" << 0.86
                                             << "Core upgrade failed: gateway silent";
        QTest::newRow("backup cannot be removed") << "removal" << int(PhaseKind::RolledBack) << "busy" << 0.86
                                                  << "Core upgrade failed: busy";
        QTest::newRow("success") << "success" << int(PhaseKind::Upgraded) << "2026.7.2" << 1.0
                                 << "Orvane core upgraded to 2026.7.2";
    }

    // A scenario changes one answer or one set of files and leaves the rest of the script at its
    // defaults. With those defaults the flow runs through to Upgraded, which is why "success" has
    // no branch below.
    void flowExits()
    {
        QFETCH(QString, scenario);
        QFETCH(int, phase);
        QFETCH(QString, payload);
        QFETCH(double, progress);
        QFETCH(QString, lastLine);

        auto upgrade = coordinator();
        auto &script = upgrade->script;
        const QString resource = m_resources.filePath("orvane-core-version.json");
        if (scenario == "noManifest")
            QFile::remove(resource);
        else if (scenario == "badManifest") {
            QFile file(resource);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The version is a string where the valid manifest has a number, so the JSON parses
            // but the manifest does not decode.
            file.write(R"({"version": "one"})");
        }
        else if (scenario == "current")
            script.runningVersions = {"2026.7.2"};
        else if (scenario == "unknown")
            script.runningVersions = {std::nullopt};
        else if (scenario == "silentAfterIdle")
            script.serving = {true, false};
        else if (scenario == "currentAfterIdle")
            script.runningVersions = {"2026.6.10", "2026.7.2"};
        else if (scenario == "recentFailure")
            storeFailureMemory("unknown", 23);
        else if (scenario == "noArchive")
            script.bundlePresent = false;
        else if (scenario == "node")
            script.node = std::unexpected(OrvaneCoreUpgradeError::nodeRequirementUnsatisfiable("node too old"));
        else if (scenario == "staging")
            script.staged = std::unexpected(OrvaneCoreUpgradeError::external("tar broke"));
        else if (scenario == "verify")
            script.verified = std::unexpected(OrvaneCoreUpgradeError::stagedCoreVerificationFailed("2026.7.2", "2026.7.1"));
        else if (scenario == "gatePhrase")
            script.gate = {"ok\n  Orvane Config Is Invalid: /x  \n", true};
        else if (scenario == "gateDidNotRun")
            script.gate = {std::nullopt, false};
        else if (scenario == "blockers") {
            // The configuration names the plugin and one loadable copy exists, which alone does
            // not block. The second copy written further down makes the duplicate.
            m_home->writeFile(".orvane/orvane.json", R"({"plugins":{"entries":{"tool":{}}}})");
            m_home->writeFile(".orvane/extensions/tool/dist/index.js", "");
            // Made after the migration ran: a copy that appears meanwhile still blocks.
            script.gate = {"Config valid", true};
            ScriptedUpgradeCoordinator *c = upgrade.get();
            // The slot runs inside the logging call, as both objects are in one thread, so the
            // copy is on disk before the flow takes its next step. The exists() test stops later
            // log lines from writing it again. The connection ends with the coordinator, so the
            // raw pointer does not outlive it.
            connect(c, &OrvaneCoreUpgradeCoordinator::logChanged, this, [this, c] {
                const QString copy = m_home->filePath(".orvane/npm/node_modules/tool/index.js");
                if (c->log().contains("Upgrade optimization") && !QFileInfo::exists(copy))
                    m_home->writeFile(".orvane/npm/node_modules/tool/index.js", "");
            });
        } else if (scenario == "swap")
            script.swapError = OrvaneCoreUpgradeError::installDirectoryMissing("/staged");
        else if (scenario == "install")
            script.installed = std::unexpected(OrvaneCoreUpgradeError::external("Command execution failed: "));
        else if (scenario == "ready")
            script.ready = std::unexpected(OrvaneCoreUpgradeError::commandFailed("gateway silent"));
        else if (scenario == "removal")
            script.backupRemoved = std::unexpected(OrvaneCoreUpgradeError::external("busy"));

        wait(upgrade->ensureBundledCoreIsCurrent(false));

        QCOMPARE(int(upgrade->state().kind), phase);
        QCOMPARE(upgrade->state().payload, payload);
        // QCOMPARE allows a relative rounding error for doubles such as 0.65, but an expected 0.0
        // has to be met exactly.
        QCOMPARE(upgrade->progress(), progress);
        QVERIFY(!upgrade->isRunning());
        const QStringList log = logMessages(upgrade->log());
        QCOMPARE(log.constFirst(), "Checking bundled Orvane core manifest");
        if (!lastLine.isEmpty())
            QCOMPARE(log.constLast(), lastLine);

        // A failure is remembered only if it came after the swap. One at staging or at the gate
        // leaves no record, so it does not pause the automatic retry; "recentFailure" has a record
        // because the test stored it.
        const bool afterSwap = upgrade->state().kind == PhaseKind::RolledBack;
        QCOMPARE(upgrade->calls.contains("rollback"), afterSwap);
        QCOMPARE(upgrade->loadFailureMemory().has_value(), afterSwap || scenario == "recentFailure");
        if (afterSwap) {
            QCOMPARE(upgrade->loadFailureMemory()->failureCount, 1);
            QVERIFY(log.contains("Upgrade failed after swap: " + payload));
        }
    }

    // The matching line is logged first with its surrounding blanks trimmed, then the output
    // follows untouched.
    void gateLogsTheMatchingLineThenTheWholeOutput()
    {
        auto upgrade = coordinator();
        upgrade->script.gate = {"ok\n  Orvane Config Is Invalid: /x  \n", true};
        wait(upgrade->ensureBundledCoreIsCurrent(false));
        const QStringList log = logMessages(upgrade->log());
        QVERIFY(log.contains("Not upgrading to 2026.7.2: Orvane Config Is Invalid: /x"));
        // Reads the raw log, because logMessages() would reduce the unstamped second line to an
        // empty string. Of the two final newlines the first belongs to the output and the second
        // ends the log entry.
        QVERIFY(upgrade->log().endsWith("] ok\n  Orvane Config Is Invalid: /x  \n\n"));
        // A blocked gate must leave the running gateway alone, so the stop step may not have been
        // reached.
        QVERIFY(!upgrade->calls.contains("stop"));
    }

    // Two separate reasons to ignore a record: it has reached 24 hours although the app version
    // matches, or it is one hour old but was written by another app version. Together with the
    // 23-hour row of flowExits this fixes the edge of the pause.
    void failureMemoryLetsOldOrForeignRecordsPass_data()
    {
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<int>("hoursAgo");
        QTest::newRow("a day ago") << "unknown" << 24;
        QTest::newRow("other app version") << "0.9" << 1;
    }

    void failureMemoryLetsOldOrForeignRecordsPass()
    {
        QFETCH(QString, appVersion);
        QFETCH(int, hoursAgo);
        storeFailureMemory(appVersion, hoursAgo);
        auto upgrade = coordinator();
        wait(upgrade->ensureBundledCoreIsCurrent(false));
        QCOMPARE(upgrade->state(), OrvaneCoreUpgradePhase::upgraded("2026.7.2"));
        // Success removes the record, so the two failures stored beforehand do not count towards a
        // later one.
        QCOMPARE(upgrade->loadFailureMemory(), std::nullopt);
        // The parentheses around the plan keep the commas in its braces from being taken as
        // separate macro arguments.
        QCOMPARE(upgrade->lastPlan(), (OrvaneCoreUpgradePlan{"2026.6.10", "2026.7.2", "orvane-bundle.tar.gz"}));
    }

    void oneCheckPerLaunchAndNoReentry()
    {
        auto upgrade = coordinator();
        bool firstDone = false;
        // The coroutine runs at once up to its first suspension, so the log already holds the
        // opening lines when logBefore is read.
        [](ScriptedUpgradeCoordinator *c, bool &done) -> QCoro::Task<void> {
            co_await c->ensureBundledCoreIsCurrent(false);
            done = true;
        }(upgrade.get(), firstDone);
        // The first check waits in its idle window: a second call returns at once.
        const QString logBefore = upgrade->log();
        // The refused call has finished before wait() looks at its flag, so the event loop does
        // not turn and the first check cannot add lines before the comparison.
        wait(upgrade->ensureBundledCoreIsCurrent(false));
        QCOMPARE(upgrade->log(), logBefore);
        QTRY_VERIFY(firstDone);

        const OrvaneCoreUpgradePhase phase = upgrade->state();
        // The refusal adds a log line but must leave the phase of the finished check as it was.
        wait(upgrade->ensureBundledCoreIsCurrent(false));
        QCOMPARE(logMessages(upgrade->log()).constLast(), "Skipping core upgrade: already attempted once this launch");
        QCOMPARE(upgrade->state(), phase);
        // Passing true gets past the once-per-launch rule and runs the whole flow again on the
        // same object.
        wait(upgrade->ensureBundledCoreIsCurrent(true));
        QVERIFY2(upgrade->state() == OrvaneCoreUpgradePhase::upgraded("2026.7.2"), qPrintable(upgrade->log()));
        QVERIFY(QFileInfo::exists(m_home->filePath(".orvane/core-upgrade.log")));
    }

    void recordFailureCountsPerTarget()
    {
        auto upgrade = coordinator();
        // A record that does not decode has to count as none: the first failure then becomes #1
        // and the second #2, as the log line below expects.
        QSettings(m_defaults, QSettings::IniFormat).setValue("orvaneCoreUpgradeFailure", QByteArray("garbage"));
        upgrade->recordFailure("2026.7.2");
        upgrade->recordFailure("2026.7.2");
        QCOMPARE(logMessages(upgrade->log()).constLast(), "Recorded upgrade failure #2 for 2026.7.2; auto-retry paused for 24h");
        // There is one record, not one per target. A failure for another version replaces it and
        // starts again at 1 instead of going on to 3.
        upgrade->recordFailure("2026.8.0");
        QCOMPARE(upgrade->loadFailureMemory()->failureCount, 1);
        QCOMPARE(upgrade->loadFailureMemory()->targetVersion, "2026.8.0");
    }

    void runShellLines()
    {
        auto upgrade = coordinator();
        // Blocking wrapper around runShell(). The result is optional so that "not finished yet"
        // differs from "finished with an error".
        auto runLine = [&upgrade](const QString &line, std::chrono::milliseconds timeout) {
            std::optional<OrvaneCoreUpgradeResult<QString>> result;
            [](ScriptedUpgradeCoordinator *c, QString l, std::chrono::milliseconds t,
               std::optional<OrvaneCoreUpgradeResult<QString>> &out) -> QCoro::Task<void> {
                auto task = c->runShell(l, t);
                out = co_await task;
            }(upgrade.get(), line, timeout, result);
            // qWaitFor() is used because the QTRY macros return without a value, which does not
            // compile in a lambda that returns a result.
            if (!QTest::qWaitFor([&result] { return result.has_value(); }, 20000))
                return OrvaneCoreUpgradeResult<QString>(std::unexpected(OrvaneCoreUpgradeError::external("no result")));
            return result.value_or(std::unexpected(OrvaneCoreUpgradeError::external("no result")));
        };
        const std::chrono::milliseconds longEnough(20'000);

        // Our folders come first and the inherited PATH really follows them.
        const auto path = runLine("printf '%s' \"$PATH\"", longEnough);
        QVERIFY(path);
        QVERIFY2(path->startsWith(upgrade->shellPathPrefix() + ":"), qPrintable(*path));
        QVERIFY(!path->contains("$PATH"));
        // Splits at the colons to compare whole entries; a plain substring search would also
        // accept /usr/bin inside /usr/bin/extra.
        QVERIFY(path->split(':').contains(qEnvironmentVariable("PATH").split(':').constFirst()));

        // echo ends its text with a newline that is missing from the expected value, so successful
        // output comes back trimmed. The error text two lines further down keeps its newline.
        QCOMPARE(runLine("(echo to-stderr >&2) 2>&1", longEnough).value_or(""), "to-stderr");
        // The message is made from the error stream alone: "out" does not show up in it. With
        // nothing on that stream, as for "exit 1", the text after the colon is empty.
        const auto failed = runLine("echo out; echo problem >&2; exit 3", longEnough);
        QVERIFY(!failed);
        QCOMPARE(failed.error().localizedDescription(), "Command execution failed: problem\n");
        const auto silentFailure = runLine("exit 1", longEnough);
        QCOMPARE(silentFailure.error().localizedDescription(), "Command execution failed: ");

        // The 200 ms limit has to end a command that would run for 30 seconds, and an expired
        // limit is reported as CommandFailed.
        const auto timedOut = runLine("sleep 30", std::chrono::milliseconds(200));
        QVERIFY(!timedOut);
        QCOMPARE(timedOut.error().kind(), OrvaneCoreUpgradeError::Kind::CommandFailed);
    }

    // Goes through one full cycle on real files: a refused swap, a good swap, then a rollback
    // while the gateway stays silent.
    void swapBacksUpAndRollbackRestores()
    {
        auto upgrade = coordinator();
        TestHome &home = *m_home;
        const auto missing = upgrade->swapStagedOrvaneIntoPlace(home.filePath("nothing"));
        QCOMPARE(missing.error().localizedDescription(), "Orvane install directory is missing: " + home.filePath("nothing"));
        // The staged folder is checked before anything is touched, so a refused swap leaves not
        // even an empty backup folder.
        QVERIFY(!QFileInfo::exists(home.filePath(".orvane/core-upgrade-backups")));
        home.writeFile(".npm-global/lib/node_modules/orvane/package.json", R"({"version":"old"})");
        // An existence test that follows links would call this one absent. The swap still has to
        // move it into the backup, where it is found as orvane-bin.
        QVERIFY(makeLink("../lib/node_modules/orvane/missing.mjs", home.filePath(".npm-global/bin/orvane"))); // dangling
        home.writeFile(".orvane/orvane.json", R"({"old":true})");
        home.writeFile("stage/lib/node_modules/orvane/package.json", R"({"version":"new"})");
        QVERIFY(makeLink("../lib/node_modules/orvane/orvane.mjs", home.filePath("stage/bin/orvane")));

        const auto backup = upgrade->swapStagedOrvaneIntoPlace(home.filePath("stage"));
        QVERIFY(backup);
        QCOMPARE(home.readFile(".npm-global/lib/node_modules/orvane/package.json"), R"({"version":"new"})");
        QVERIFY(QFileInfo(backup->root + "/orvane-bin").isSymLink());
        QCOMPARE(backup->coreDir, backup->root + "/orvane");
        QCOMPARE(backup->configFile, backup->root + "/orvane.json");
        // The staged package is moved, not copied, so nothing is left at its old place.
        QVERIFY(!QFileInfo::exists(home.filePath("stage/lib/node_modules/orvane")));

        // The new core rewrote the configuration; the rollback keeps its copy aside.
        home.writeFile(".orvane/orvane.json", R"({"new":true})");
        upgrade->writeInflightMarker("2026.7.2", backup->root);
        // Restoring the files must not depend on the gateway coming back. The files are checked
        // first, then the last log line says that the service did not. The configuration names no
        // port, and the message shows 18789.
        upgrade->script.serving = {false};
        wait(upgrade->runRollback(*backup));
        QCOMPARE(home.readFile(".npm-global/lib/node_modules/orvane/package.json"), R"({"version":"old"})");
        QVERIFY(QFileInfo(home.filePath(".npm-global/bin/orvane")).isSymLink());
        QCOMPARE(home.readFile(".orvane/orvane.json"), R"({"old":true})");
        QCOMPARE(QFile(backup->root + "/orvane.json.upgrade-failed").exists(), true);
        // The marker goes away even though the service did not recover, so the next start does not
        // roll back a second time.
        QVERIFY(!QFileInfo::exists(home.filePath(".orvane/core-upgrade-inflight.json")));
        const QStringList log = logMessages(upgrade->log());
        QVERIFY(log.contains("Restored pre-upgrade config (the new core's copy kept at orvane.json.upgrade-failed)"));
        QCOMPARE(log.constLast(), "Files rolled back, service did not recover on port 18789");
    }

    // The backed-up core is put on another file system, where a rename into the home fails.
    // Without /dev/shm, or with a temporary home on that same file system type, there may be no
    // such border to cross.
    void rollbackSaysWhenFilesCouldNotBePutBack()
    {
        QTemporaryDir otherFileSystem("/dev/shm/zorvath-upgrade-XXXXXX");
        if (!otherFileSystem.isValid())
            QSKIP("no second file system for a failing move");
        auto upgrade = coordinator();
        m_home->writeFile(".orvane/orvane.json", R"({"new":true})");
        QDir().mkpath(otherFileSystem.filePath("orvane"));
        // Only the core folder is in this backup. With no configuration to restore, the live one
        // must stay as it is.
        const OrvaneCoreSwapBackup backup{m_home->filePath("backup-root"), otherFileSystem.filePath("orvane"), std::nullopt,
                                          std::nullopt};
        upgrade->script.serving = {false};
        wait(upgrade->runRollback(backup));
        const QStringList log = logMessages(upgrade->log());
        QVERIFY(log.contains("No config backup to restore"));
        QCOMPARE(m_home->readFile(".orvane/orvane.json"), R"({"new":true})");
        // One failed move is enough to change the wording to "only partly". The check after it
        // makes sure that the full-success line was not logged as well.
        QCOMPARE(log.constLast(), "Files only partly rolled back, service did not recover on port 18789");
        QVERIFY(!log.contains("Files rolled back, service did not recover on port 18789"));
    }

    void verificationRunsTheStagedCliWhateverItsPath_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error"); // empty: verified
        // The script prints a warning first, so the version has to be found in a later line. On a
        // mismatch the error quotes that whole line, "orvane 2026.7.2", not just the number.
        QTest::newRow("version after a warning line") << "2026.7.2" << "";
        QTest::newRow("another version")
            << "2026.7.3" << "Staged Orvane core verification failed. Expected 2026.7.3, got orvane 2026.7.2";
    }

    void verificationRunsTheStagedCliWhateverItsPath()
    {
        QFETCH(QString, expected);
        QFETCH(QString, error);
        auto upgrade = coordinator();
        // Holds a quote, blanks, a semicolon and a command substitution, so the CLI is found only
        // if the path is passed on as one literal word.
        const QString prefix = m_home->filePath("it's staged; $(touch pwned)");
        const QString cli = m_home->writeFile("it's staged; $(touch pwned)/bin/orvane",
                                              "#!/bin/sh\necho 'warning: old config'\necho 'orvane 2026.7.2'\n");
        QFile::setPermissions(cli, QFile::permissions(cli) | QFile::ExeOwner);

        std::optional<OrvaneCoreUpgradeResult<void>> result;
        [](ScriptedUpgradeCoordinator *c, QString p, QString e,
           std::optional<OrvaneCoreUpgradeResult<void>> &out) -> QCoro::Task<void> {
            auto task = c->runVerification(p, e);
            out = co_await task;
        }(upgrade.get(), prefix, expected, result);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
        QCOMPARE(result->has_value(), error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(result->error().localizedDescription(), error);
        QVERIFY(!QFileInfo::exists(m_home->filePath("pwned")));

        // With a link to nowhere there is no output to read a version from, and the error then
        // says "got unknown".
        QFile::remove(cli);
        QVERIFY(makeLink("../lib/node_modules/orvane/orvane.mjs", cli)); // dangling
        // Without the reset the wait below would end at once on the result of the first run.
        result.reset();
        [](ScriptedUpgradeCoordinator *c, QString p, std::optional<OrvaneCoreUpgradeResult<void>> &out) -> QCoro::Task<void> {
            auto task = c->runVerification(p, "2026.7.2");
            out = co_await task;
        }(upgrade.get(), prefix, result);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
        QCOMPARE(result->error().localizedDescription(), "Staged Orvane core verification failed. Expected 2026.7.2, got unknown");
    }

    // The names carry the time in an order that sorts like text, so the newest come last. Of five
    // roots mid(2) leaves the last three, those of 3, 4 and 5 July.
    void onlyTheNewestBackupRootsAreKept()
    {
        auto upgrade = coordinator();
        const QStringList roots{"orvane-2026-07-01T08-15-30Z", "orvane-2026-07-02T08-15-30Z", "orvane-2026-07-03T08-15-30Z",
                                "orvane-2026-07-04T08-15-30Z", "orvane-2026-07-05T08-15-30Z"};
        for (const QString &root : roots)
            m_home->writeFile(".orvane/core-upgrade-backups/" + root + "/orvane/package.json", "{}");
        upgrade->pruneBackupRoots();
        QCOMPARE(QDir(m_home->filePath(".orvane/core-upgrade-backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 roots.mid(2));
    }

    // A marker that cannot be written is reported in the log and nowhere else, as the call returns
    // nothing to check.
    void unwritableMarkerIsLogged()
    {
        auto upgrade = coordinator();
        m_home->writeFile(".orvane/core-upgrade-inflight.json/blocked", ""); // a folder where the file goes
        upgrade->writeInflightMarker("2026.7.2", m_home->filePath("root"));
        QVERIFY(logMessages(upgrade->log()).constLast().startsWith("Could not write the in-flight marker: "));
    }

    void failedConfigRestoreLeavesTheLiveConfigurationInPlace()
    {
        auto upgrade = coordinator();
        const QString root = m_home->filePath("backup");
        m_home->writeFile("backup/orvane.json", R"({"old":true})");
        // A live item the restored copy cannot be renamed over.
        m_home->writeFile(".orvane/orvane.json/keep", "live");
        // The backup has a configuration and neither core nor link, so this step is tested on its
        // own. The copy is prepared beside the live file as orvane.json.restoring; after the
        // failed rename that copy must be gone, while the live item and the backup are unchanged.
        upgrade->restoreConfigIfNeeded(OrvaneCoreSwapBackup{root, std::nullopt, std::nullopt, root + "/orvane.json"});
        QVERIFY(logMessages(upgrade->log()).constLast().startsWith("Config restore failed: "));
        QCOMPARE(m_home->readFile(".orvane/orvane.json/keep"), "live");
        QVERIFY(!QFileInfo::exists(m_home->filePath(".orvane/orvane.json.restoring")));
        QCOMPARE(m_home->readFile("backup/orvane.json"), R"({"old":true})");
    }

    // A silent answer is not final until the grace has passed: two false probes followed by a true
    // one still count as healthy. A lone false stands for a gateway that stays silent however
    // often it is asked.
    void recovery_data()
    {
        QTest::addColumn<bool>("packageBackedUp");
        QTest::addColumn<QList<bool>>("serving");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("no package backup") << false << QList<bool>{false} << "cleared";
        QTest::newRow("healthy at once") << true << QList<bool>{true} << "healthy";
        QTest::newRow("healthy after two silent probes") << true << QList<bool>{false, false, true} << "healthy";
        QTest::newRow("silent for the whole grace") << true << QList<bool>{false} << "rolledBack";
    }

    void recovery()
    {
        QFETCH(bool, packageBackedUp);
        QFETCH(QList<bool>, serving);
        QFETCH(QString, outcome);
        auto upgrade = coordinator();
        const QString root = m_home->filePath(".orvane/core-upgrade-backups/orvane-1");
        // The root is made in the first row too, so "No backup" there comes from the missing
        // package and not from a missing folder.
        QDir().mkpath(root);
        if (packageBackedUp)
            m_home->writeFile(".orvane/core-upgrade-backups/orvane-1/orvane/package.json", R"({"version":"2026.6.10"})");
        upgrade->writeInflightMarker("2026.7.2", root);
        // Starts the count at 1, which lets the outcomes be told apart: clearing the marker leaves
        // 1, a healthy gateway removes the record, and a rollback makes it 2.
        upgrade->recordFailure("2026.7.2");
        upgrade->script.serving = std::deque<bool>(serving.cbegin(), serving.cend());
        // The files are compared at the end, so the rollback has to move them for real instead of
        // being scripted.
        upgrade->script.realRollback = true;

        wait(upgrade->runRecovery());
        const QStringList log = logMessages(upgrade->log());
        // Entry 0 is the line that recordFailure() wrote above, so the recovery starts at entry 1.
        QVERIFY(log.at(1).startsWith("Found an interrupted upgrade to 2026.7.2 started at "));
        QVERIFY(!QFileInfo::exists(m_home->filePath(".orvane/core-upgrade-inflight.json")));
        if (outcome == "cleared") {
            QCOMPARE(log.constLast(), "No backup at " + root + "; nothing to finish, clearing marker");
            QCOMPARE(upgrade->loadFailureMemory()->failureCount, 1);
        } else if (outcome == "healthy") {
            QCOMPARE(log.constLast(), "Interrupted upgrade to 2026.7.2 is healthy after all; clearing marker");
            QCOMPARE(upgrade->loadFailureMemory(), std::nullopt);
            // A healthy result clears the marker and the record but keeps the backup root.
            QVERIFY(QFileInfo::exists(root));
            QVERIFY(!upgrade->calls.contains("rollback"));
        } else {
            QVERIFY(log.contains("Rolling back the interrupted upgrade to 2026.7.2"));
            QCOMPARE(upgrade->loadFailureMemory()->failureCount, 2);
            QCOMPARE(upgrade->state(), OrvaneCoreUpgradePhase::rolledBack("interrupted upgrade to 2026.7.2"));
            QCOMPARE(m_home->readFile(".npm-global/lib/node_modules/orvane/package.json"), R"({"version":"2026.6.10"})");
        }
    }

    // A marker that does not decode gives the recovery no target and no backup to act on, so it
    // neither logs nor deletes. clearInflightMarker() removes it without reading it, and a second
    // call with no file there must do no harm.
    void undecodableMarkerIsLeftAlone()
    {
        auto upgrade = coordinator();
        m_home->writeFile(".orvane/core-upgrade-inflight.json", R"({"targetVersion":"2026.7.2","backupRoot":"/x","startedAt":"2026-07-01T08:15:30Z"})");
        wait(upgrade->runRecovery());
        QVERIFY(upgrade->log().isEmpty());
        QVERIFY(QFileInfo::exists(m_home->filePath(".orvane/core-upgrade-inflight.json")));
        upgrade->clearInflightMarker();
        upgrade->clearInflightMarker();
        QVERIFY(!QFileInfo::exists(m_home->filePath(".orvane/core-upgrade-inflight.json")));
    }

    void swapPutsBackWhatMovedWhenAMoveFails_data()
    {
        QTest::addColumn<bool>("liveLinkElsewhere"); // else the staged link is on another file system
        QTest::newRow("live link cannot follow into the backup") << true;
        QTest::newRow("staged link cannot move into place") << false;
    }

    void swapPutsBackWhatMovedWhenAMoveFails()
    {
        QFETCH(bool, liveLinkElsewhere);
        // A rename across file systems fails, which is the failing move here.
        QTemporaryDir otherFileSystem("/dev/shm/zorvath-upgrade-XXXXXX");
        if (!otherFileSystem.isValid())
            QSKIP("no second file system for a failing move");
        auto upgrade = coordinator();
        TestHome &home = *m_home;
        home.writeFile(".npm-global/lib/node_modules/orvane/package.json", R"({"version":"old"})");
        home.writeFile("stage/lib/node_modules/orvane/package.json", R"({"version":"new"})");
        const QString elsewhereBin = otherFileSystem.filePath("bin");
        QDir().mkpath(elsewhereBin);
        if (liveLinkElsewhere) {
            // The whole bin folder becomes a link to the other file system. The package moves into
            // the backup, but the command link cannot follow, so the package has to come back.
            QVERIFY(QFile::link(elsewhereBin, home.filePath(".npm-global/bin")));
            QVERIFY(makeLink("../lib/node_modules/orvane/orvane.mjs", elsewhereBin + "/orvane"));
            QVERIFY(makeLink("../lib/node_modules/orvane/orvane.mjs", home.filePath("stage/bin/orvane")));
        } else {
            QVERIFY(makeLink("../lib/node_modules/orvane/orvane.mjs", home.filePath(".npm-global/bin/orvane")));
            // Here the live files can be moved into the backup, and the failure comes when the
            // staged link is to take their place. Both the old package and the old link then have
            // to be put back.
            QVERIFY(QFile::link(elsewhereBin, home.filePath("stage/bin")));
            QVERIFY(makeLink("../lib/node_modules/orvane/orvane.mjs", elsewhereBin + "/orvane"));
        }

        QVERIFY(!upgrade->swapStagedOrvaneIntoPlace(home.filePath("stage")));
        QCOMPARE(home.readFile(".npm-global/lib/node_modules/orvane/package.json"), R"({"version":"old"})");
        QVERIFY(QFileInfo(home.filePath(".npm-global/bin/orvane")).isSymLink());
        const QStringList backups = QDir(home.filePath(".orvane/core-upgrade-backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(backups.size(), 1);
        // The backup root itself stays, but the package must have left it; a root that still held
        // one would look like a usable backup.
        QVERIFY(!QFileInfo::exists(home.filePath(".orvane/core-upgrade-backups/" + backups.constFirst() + "/orvane")));
    }

};

// Creates a QCoreApplication, whose event loop the coroutines and waits need, without requiring a
// display.
QTEST_GUILESS_MAIN(tst_UpgradeCoordinator)
#include "tst_UpgradeCoordinator.moc"
