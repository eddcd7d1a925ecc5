/*
 * Runs CommandExecutor against small shell scripts written into a temporary home. One group of
 * tests covers execute(): error texts, decoding of the output, chunk delivery and the
 * isExecuting() flag across overlapping runs. The other covers finding a tool and asking its
 * version: known locations, nvm folders, version order, and a probe that prints extra lines or
 * hangs. The scripts are real processes, so the tests wait on the executor's coroutines with
 * QCoro::waitFor.
 */
#include "Core/Command/CommandExecutor.h"

#include "ChildGate.h"
#include "TestHome.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Puts the shebang in front of `body` and sets the owner's execute bit, without which the file
// could not be started directly. Returns the full path, ready to pass to execute().
QString writeScript(const TestHome &home, const QString &relativePath, const QByteArray &body)
{
    const QString path = home.writeFile(relativePath, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

} // namespace

class tst_CommandExecutor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failedRunsDescribeTheirCause_data();
    void failedRunsDescribeTheirCause();
    void successReturnsStandardOutputOnly();
    void characterSplitAcrossChunksArrivesWhole();
    void isExecutingStaysTrueWhileAnyRunIsActive();
    void knownLocationsAnswerWithoutAShell_data();
    void knownLocationsAnswerWithoutAShell();
    void newestNvmVersionWithTheTool();
    void compareNodeVersions_data();
    void compareNodeVersions();
    void versionProbeTakesTheLastLine();
    void versionArgumentReachesTheToolAsOneWord();
    void hangingVersionProbeGivesUp();
};

void tst_CommandExecutor::failedRunsDescribeTheirCause_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("description");
    QTest::newRow("stderr text") << QByteArray("echo boom >&2; exit 3") << "Command execution failed: boom\n";
    QTest::newRow("empty stderr") << QByteArray("exit 1") << "Command execution failed: ";
    // The octal escapes are the bytes 0xFF 0xFE, which cannot occur in UTF-8, so a fixed text
    // takes the place of the undecodable message.
    QTest::newRow("stderr not UTF-8") << QByteArray("printf '\\377\\376' >&2; exit 1")
                                      << "Command execution failed: Unknown error";
    // The shell kills itself before writing anything, so the description is the same as for a
    // plain failure with empty stderr.
    QTest::newRow("killed by a signal") << QByteArray("kill -9 $$") << "Command execution failed: ";
}

void tst_CommandExecutor::failedRunsDescribeTheirCause()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, description);
    TestHome home;
    CommandExecutor executor;
    const auto result = QCoro::waitFor(executor.execute(writeScript(home, "run.sh", script), {}));
    QVERIFY(!result);
    QCOMPARE(result.error().localizedDescription(), description);
    // A failed run must clear the flag as well, not just a successful one.
    QVERIFY(!executor.isExecuting());
}

void tst_CommandExecutor::successReturnsStandardOutputOnly()
{
    TestHome home;
    CommandExecutor executor;
    QStringList chunks;
    const auto ok = QCoro::waitFor(executor.execute(
        writeScript(home, "ok.sh", "echo \"$1\"; echo note >&2"), {QStringLiteral("it's fine")},
        [&chunks](const QString &chunk) { chunks.append(chunk); }));
    // The apostrophe comes back unchanged, so the argument reached the script as one word. The
    // "note" on stderr is not part of the returned value.
    QCOMPARE(ok.value(), QStringLiteral("it's fine\n"));
    QVERIFY(executor.output().contains(QStringLiteral("note")));
    // Equal sizes show that the callback received everything output() holds, standard error
    // included.
    QCOMPARE(chunks.join(QString()).size(), executor.output().size());

    // A program that cannot be started yields an error with the same prefix as one that ran and
    // failed, and leaves the executor idle.
    const auto missing = QCoro::waitFor(executor.execute(home.filePath("nothing-here"), {}));
    QVERIFY(!missing);
    QVERIFY(missing.error().localizedDescription().startsWith(QStringLiteral("Command execution failed: ")));
    QVERIFY(!executor.isExecuting());

    // The script exits with 0, so the run counts as a success. One invalid byte (0xFF) makes the
    // whole value empty; the valid "a" before it is not kept.
    const auto notUtf8 = QCoro::waitFor(executor.execute(writeScript(home, "bad.sh", "printf 'a\\377'"), {}));
    QCOMPARE(notUtf8.value(), QString());
}

void tst_CommandExecutor::characterSplitAcrossChunksArrivesWhole()
{
    TestHome home;
    CommandExecutor executor;
    // The two bytes 0xC3 0xA9 together encode U+00E9. The pause makes them arrive in separate
    // reads, so decoding each chunk by itself would break the character.
    const QString script = writeScript(home, "split.sh", "printf '\\303'; sleep 0.2; printf '\\251'");
    const auto result = QCoro::waitFor(executor.execute(script, {}));
    QCOMPARE(result.value(), QStringLiteral("\u00e9"));
    QCOMPARE(executor.output(), QStringLiteral("\u00e9"));
}

void tst_CommandExecutor::isExecutingStaysTrueWhileAnyRunIsActive()
{
    TestHome home;
    CommandExecutor executor;
    ChildGate gate(home.filePath(QStringLiteral("gate")));
    QVERIFY(gate.isValid());
    const QString quick = writeScript(home, "quick.sh", "exit 0");
    // The script blocks reading the gate's path until the test opens the gate, so the order of
    // events does not hang on a sleep.
    const QString slow = writeScript(home, "slow.sh", "read _ < \"$1\"");
    auto slowRun = executor.execute(slow, {gate.path()});
    QVERIFY(executor.isExecuting());
    QVERIFY(QCoro::waitFor(executor.execute(quick, {})).has_value());
    // The quick run has ended while the slow one is still blocked. A plain flag cleared by
    // whichever run ends first would fail here.
    QVERIFY(executor.isExecuting());
    QVERIFY(gate.open());
    QCoro::waitFor(std::move(slowRun));
    QVERIFY(!executor.isExecuting());
}

void tst_CommandExecutor::knownLocationsAnswerWithoutAShell_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("executable");
    QTest::newRow("private node") << "node" << ".orvane/node/bin/node" << true;
    QTest::newRow("core entry script, not executable")
        << "orvane" << ".npm-global/lib/node_modules/orvane/orvane.mjs" << false;
    QTest::newRow("core link") << "orvane" << ".npm-global/bin/orvane" << true;
}

void tst_CommandExecutor::knownLocationsAnswerWithoutAShell()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(bool, executable);
    TestHome home;
    // The entry script is written without the execute bit and must still be found, so the lookup
    // cannot demand an executable file in every location.
    const QString path = executable ? writeScript(home, file, "exit 0") : home.writeFile(file, "// entry\n");
    CommandExecutor executor;
    QCOMPARE(QCoro::waitFor(executor.getCommandPath(command)), std::optional<QString>(path));
}

void tst_CommandExecutor::newestNvmVersionWithTheTool()
{
    TestHome home;
    writeScript(home, ".nvm/versions/node/v18.20.4/bin/tool", "exit 0");
    const QString expected = writeScript(home, ".nvm/versions/node/v20.11.1/bin/tool", "exit 0");
    // The highest version lacks the tool and must be passed over, so 20.11.1 wins over 22.1.0.
    home.writeFile(".nvm/versions/node/v22.1.0/bin/other", "");
    // This folder has the tool, but its name is not a version and must not win over a real one.
    writeScript(home, ".nvm/versions/node/default/bin/tool", "exit 0");
    QCOMPARE(CommandExecutor::findLatestNvmBin(home.path(), "tool"), std::optional<QString>(expected));
    QCOMPARE(CommandExecutor::findLatestNvmBin(home.path(), "absent"), std::nullopt);
    QCOMPARE(CommandExecutor::findLatestNvmBin(home.filePath("nowhere"), "tool"), std::nullopt);

    // The nvm hit is tried before the fixed folders.
    const QStringList fallbacks = CommandExecutor::fallbackCommandPaths(home.path(), "tool");
    QCOMPARE(fallbacks.first(), expected);
    QCOMPARE(fallbacks.at(1), home.filePath(".npm-global/bin/tool"));
    // Without an nvm hit the list starts directly with the fixed folders, with no empty entry in
    // front.
    QCOMPARE(CommandExecutor::fallbackCommandPaths(home.path(), "absent").first(), home.filePath(".npm-global/bin/absent"));
}

void tst_CommandExecutor::compareNodeVersions_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("firstIsNewer");
    // Parts compare as numbers: 10 is above 9, although "10" sorts before "9" as text.
    QTest::newRow("minor beats patch") << "v20.10.0" << "v20.9.1" << true;
    QTest::newRow("reverse") << "v20.9.1" << "v20.10.0" << false;
    // Equal versions give false in both directions, as a strict "newer than" used for sorting has
    // to.
    QTest::newRow("missing parts count as 0") << "v18" << "v18.0.0" << false;
    QTest::newRow("missing parts, other way") << "v18.0.0" << "v18" << false;
    QTest::newRow("suffix piece left out") << "v1.2.0-rc1" << "v1.2" << false;
    // Without its first character "x2.0" reads as 2.0, which is newer than 1.9.
    QTest::newRow("first character dropped whatever it is") << "x2.0" << "v1.9" << true;
}

void tst_CommandExecutor::compareNodeVersions()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, firstIsNewer);
    QCOMPARE(CommandExecutor::compareNodeVersions(first, second), firstIsNewer);
}

void tst_CommandExecutor::versionProbeTakesTheLastLine()
{
    TestHome home;
    // A greeting printed ahead of the version must not end up in the answer.
    writeScript(home, ".orvane/node/bin/node", "echo 'Welcome to this machine'; echo v24.18.0");
    CommandExecutor executor;
    QCOMPARE(QCoro::waitFor(executor.getCommandVersion("node", "--version")), std::optional<QString>("v24.18.0"));
}

void tst_CommandExecutor::versionArgumentReachesTheToolAsOneWord()
{
    TestHome home;
    // Prints a bar after each argument it gets. A single bar at the very end of the answer
    // therefore proves that the semicolon, blanks and apostrophe neither split the argument nor
    // started a second command.
    writeScript(home, ".orvane/node/bin/node", "printf '%s|' \"$@\"; echo");
    CommandExecutor executor;
    QCOMPARE(QCoro::waitFor(executor.getCommandVersion("node", "-v; echo it's injected")),
             std::optional<QString>("-v; echo it's injected|"));
}

void tst_CommandExecutor::hangingVersionProbeGivesUp()
{
    TestHome home;
    // With exec, sleep takes over the shell's own process, so stopping that one process stops the
    // sleep too.
    writeScript(home, ".orvane/node/bin/node", "exec sleep 30");
    CommandExecutor executor;
    executor.setProbeTimeout(std::chrono::milliseconds(300));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(QCoro::waitFor(executor.getCommandVersion("node", "--version")), std::nullopt);
    // The bound is far above the 300 ms time-out, to allow for slow machines, and far below the 30
    // s sleep, so waiting for the tool to finish would still fail.
    QVERIFY2(clock.elapsed() < 10'000, "the probe must stop at its time-out");
}

QTEST_GUILESS_MAIN(tst_CommandExecutor)
#include "tst_CommandExecutor.moc"
