/*
 * Exercises how OrvaneService runs commands: it rewrites the CLI word, runs lines in a real shell
 * with time limits, finds the CLI and builds PATH, then covers the service log, the dashboard
 * address, the gateway log tail and the version. Tests without a shell runner start real child
 * processes, while the lookup and version tests install a FakeShell that answers by text fragment
 * and records the lines it was given. Coroutines are driven by QCoro::waitFor, so each has
 * finished before its result is compared. Where files matter, a TestHome is set up before the
 * service looks for them.
 */
#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"

#include "ChildGate.h"
#include "FakeShell.h"
#include "TestHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QUrl>

namespace {

// The owner-execute bit is added to whatever permissions the file already has; without it the
// script could not be started as a program. The shebang goes in front, so the body holds shell
// lines only.
QString writeScript(const TestHome &home, const QString &relativePath, const QByteArray &body)
{
    const QString path = home.writeFile(relativePath, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

// Changes PATH for the whole process, which every later test shares. The destructor restores it,
// which also covers a failing QCOMPARE, since that returns from the test function early.
class ScopedPath
{
public:
    // The old value is captured in the initializer list, before the body overwrites it. With unset
    // true the value is ignored, because a missing PATH and an empty one are different cases.
    explicit ScopedPath(const QByteArray &value, bool unset = false)
        : m_previous(qgetenv("PATH"))
    {
        if (unset)
            qunsetenv("PATH");
        else
            qputenv("PATH", value);
    }
    ~ScopedPath() { qputenv("PATH", m_previous); }

private:
    QByteArray m_previous;
};

} // namespace

class tst_OrvaneServiceRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rewriteCliWord_data();
    void rewriteCliWord();
    void runCommandUsesTheResolvedCli();
    void timeoutEscalatesFromTermToKill();
    void largeOutputOnBothPipesDoesNotStall();
    void standardErrorStaysOutOfTheResult();
    void backgroundChildDoesNotHoldTheRunner();
    void enrichedPath();
    void enrichedPathWithoutPath();
    void cliLookupOrder();
    void failedLookupIsNotCached();
    void serviceLogKeepsTheNewest100();
    void dashboardAddressAndToken_data();
    void dashboardAddressAndToken();
    void gatewayLogTail();
    void fetchVersion_data();
    void fetchVersion();
};

// The rows fix where a word counts as a command: at the start of the line, or after an unquoted,
// unescaped &&, ||, ; or |, and with something following it. The first such word is replaced by
// the path in single quotes and the rest of the line stays as it is.
void tst_OrvaneServiceRunner::rewriteCliWord_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    const QString q = QStringLiteral("'/c/orvane'");
    QTest::newRow("start of line") << "orvane agents list 2>&1" << q + " agents list 2>&1";
    QTest::newRow("leading blanks") << "  orvane x" << "  " + q + " x";
    QTest::newRow("word alone is left") << "orvane" << "orvane";
    QTest::newRow("inside a longer word") << "xorvane y" << "xorvane y";
    QTest::newRow("path to the cli") << "/usr/bin/orvane x" << "/usr/bin/orvane x";
    QTest::newRow("dot slash") << "./orvane x" << "./orvane x";
    QTest::newRow("after &&") << "cd '/w' && orvane skills list" << "cd '/w' && " + q + " skills list";
    QTest::newRow("after ;") << "true; orvane x" << "true; " + q + " x";
    QTest::newRow("after ||") << "false || orvane x" << "false || " + q + " x";
    QTest::newRow("after a pipe") << "echo y | orvane x" << "echo y | " + q + " x";
    // One replacement per line: the second command keeps the bare word even though it also stands
    // after a separator.
    QTest::newRow("only the first") << "orvane a && orvane b" << q + " a && orvane b";
    QTest::newRow("an argument is not a command") << "echo orvane is here" << "echo orvane is here";
    QTest::newRow("single-quoted text") << "echo 'x; orvane y'" << "echo 'x; orvane y'";
    QTest::newRow("double-quoted text") << "echo \"a && orvane b\"" << "echo \"a && orvane b\"";
    QTest::newRow("after quoted text") << "echo 'a;' && orvane b" << "echo 'a;' && " + q + " b";
    // The shell receives echo a\; orvane b, where the backslash makes the semicolon plain text, so
    // orvane is still an argument of echo.
    QTest::newRow("escaped separator") << "echo a\\; orvane b" << "echo a\\; orvane b";
    // An opening parenthesis does not count as a command start, so here the shell itself has to
    // find the word through PATH.
    QTest::newRow("subshell is left to PATH") << "(orvane plugins install x)" << "(orvane plugins install x)";
}

void tst_OrvaneServiceRunner::rewriteCliWord()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(OrvaneService::rewriteCliWord(line, QStringLiteral("/c/orvane")), expected);
}

void tst_OrvaneServiceRunner::runCommandUsesTheResolvedCli()
{
    TestHome home;
    // The script echoes its arguments behind a marker, so the expected "cli:agents list" proves
    // both that this copy ran and that the arguments arrived unchanged.
    writeScript(home, ".npm-global/bin/orvane", "echo \"cli:$*\"");
    OrvaneService service(nullptr);
    QCOMPARE(QCoro::waitFor(service.runCommand("orvane agents list 2>&1", 10)), std::optional<QString>("cli:agents list"));
    // Running a command also leaves the resolved path behind, readable without another lookup.
    QCOMPARE(service.resolvedOrvanePath(), std::optional<QString>(home.filePath(".npm-global/bin/orvane")));
}

void tst_OrvaneServiceRunner::timeoutEscalatesFromTermToKill()
{
    TestHome home;
    OrvaneService service(nullptr);
    // The 0.3 s limit plus both graces adds up to 1.6 s, which leaves ample room below the 5 s
    // bound checked afterwards.
    service.setTerminationGraces(std::chrono::milliseconds(300), std::chrono::milliseconds(1000));
    QElapsedTimer clock;
    clock.start();
    // The shell ignores TERM and loops forever, so only KILL can end it, giving 128 + 9 = 137.
    // What it printed before the limit must survive the kill.
    const ShellResult result =
        QCoro::waitFor(service.runShell("trap '' TERM; echo started; while :; do sleep 0.05; done", 0.3));
    QVERIFY2(clock.elapsed() < 5000, "a command ignoring SIGTERM must be killed after the grace");
    QVERIFY(result.timedOut);
    QCOMPARE(result.output, std::optional<QString>("started"));
    QCOMPARE(result.exitStatus, 128 + 9);

    // A plain sleep dies from the first signal, so the status is 128 + 15 = 143 and no escalation
    // shows.
    const ShellResult polite = QCoro::waitFor(service.runShell("sleep 30", 0.2));
    QVERIFY(polite.timedOut);
    QCOMPARE(polite.exitStatus, 128 + 15);
}

void tst_OrvaneServiceRunner::largeOutputOnBothPipesDoesNotStall()
{
    TestHome home;
    OrvaneService service(nullptr);
    // The first pipeline writes 300000 bytes to standard error before anything reaches standard
    // output. That is more than a pipe normally buffers, so a runner that read the two pipes one
    // after the other would block until the 20 s limit. The size of 200000 shows that only
    // standard output is counted.
    const ShellResult result = QCoro::waitFor(service.runShell(
        "head -c 300000 /dev/zero | tr '\\0' e >&2; head -c 200000 /dev/zero | tr '\\0' o", 20));
    QVERIFY(!result.timedOut);
    QCOMPARE(result.exitStatus, 0);
    QCOMPARE(result.output->size(), 200000);
}

void tst_OrvaneServiceRunner::standardErrorStaysOutOfTheResult()
{
    TestHome home;
    OrvaneService service(nullptr);
    // A command that printed nothing on standard output yields an empty string, not nullopt.
    QCOMPARE(QCoro::waitFor(service.runShellQuietly("echo only-error >&2", 10)), std::optional<QString>(QString()));
    // Redirections apply from left to right: standard output is pointed at standard error first,
    // then 2>&1 copies that same target, so "both" never reaches the result. The remaining text is
    // trimmed to "out".
    QCOMPARE(QCoro::waitFor(service.runShellQuietly("echo both >&2 2>&1; printf '  out \\n'", 10)),
             std::optional<QString>("out"));
    // The byte 0xFF cannot occur in UTF-8, and output that cannot be decoded gives nullopt instead
    // of replacement characters.
    QCOMPARE(QCoro::waitFor(service.runShellQuietly("printf '\\377'", 10)), std::nullopt);
    const ShellResult failed = QCoro::waitFor(service.runShell("exit 4", 10));
    QCOMPARE(failed.exitStatus, 4);
    QVERIFY(!failed.succeeded());
}

void tst_OrvaneServiceRunner::backgroundChildDoesNotHoldTheRunner()
{
    TestHome home;
    // The background child keeps the output open until the gate goes at the
    // end of the test: a runner waiting for it would time out.
    ChildGate gate(home.filePath("gate"));
    QVERIFY(gate.isValid());
    OrvaneService service(nullptr);
    // The parentheses let the reader go to the background of a subshell that ends at once, so the
    // outer shell goes straight on to the echo.
    const ShellResult result =
        QCoro::waitFor(service.runShell(QStringLiteral("(read _ < '%1' &) ; echo done").arg(gate.path()), 10));
    QVERIFY(!result.timedOut);
    QCOMPARE(result.output, std::optional<QString>("done"));
}

void tst_OrvaneServiceRunner::enrichedPath()
{
    TestHome home;
    // Of the installed Node versions only the highest belongs in the result, in first place. The
    // folder "system" carries no version number and must not win.
    QDir().mkpath(home.filePath(".nvm/versions/node/v18.19.0/bin"));
    QDir().mkpath(home.filePath(".nvm/versions/node/v20.11.1/bin"));
    QDir().mkpath(home.filePath(".nvm/versions/node/system/bin"));
    ScopedPath path("/opt/homebrew/bin:/usr/bin");
    const QStringList folders = OrvaneService::buildEnrichedPath().split(':');
    QCOMPARE(folders.first(), home.filePath(".nvm/versions/node/v20.11.1/bin"));
    QCOMPARE(folders.at(1), home.filePath(".orvane/node/bin"));
    QCOMPARE(folders.at(2), home.filePath(".npm-global/bin"));
    // An entry taken from the current PATH must not appear twice.
    QCOMPARE(folders.count("/opt/homebrew/bin"), 1);
    QVERIFY(folders.indexOf("/opt/homebrew/bin") > folders.indexOf(home.filePath(".local/bin")));
    QVERIFY(!folders.contains(home.filePath(".nvm/versions/node/v18.19.0/bin")));
    // The first match in PATH wins, so with this folder last a launchctl found in an earlier
    // folder takes precedence.
    QCOMPARE(folders.last(), QStringLiteral(ZORVATH_BINARY_DIR "/libexec/zorvath/launchctl"));
}

void tst_OrvaneServiceRunner::enrichedPathWithoutPath()
{
    TestHome home;
    ScopedPath path({}, true);
    // Without a PATH, /usr/bin:/bin stands where its entries would have been, so basic tools can
    // still be found.
    QVERIFY(OrvaneService::buildEnrichedPath().endsWith(QStringLiteral(":/usr/bin:/bin:" ZORVATH_BINARY_DIR "/libexec/zorvath/launchctl")));
}

void tst_OrvaneServiceRunner::cliLookupOrder()
{
    TestHome home;
    FakeShell shell;
    shell.on("which orvane", std::optional<QString>("/usr/bin/true"));
    OrvaneService service(nullptr);
    service.setShellRunner(shell.function());

    // The entry file under .npm-global is enough by itself: no execute bit is added, and the
    // scripted answer for which is not even asked for.
    const QString entry = home.writeFile(".npm-global/lib/node_modules/orvane/orvane.mjs", "// entry");
    QCOMPARE(QCoro::waitFor(service.getOrvanePath()), std::optional<QString>(entry));
    QCOMPARE(shell.count("which"), 0);

    // A new service is needed because a path once found is kept, even after its file has been
    // removed.
    OrvaneService nvmFirst(nullptr);
    FakeShell silent;
    nvmFirst.setShellRunner(silent.function());
    QFile::remove(entry);
    const QString nvm = writeScript(home, ".nvm/versions/node/v22.0.0/bin/orvane", "exit 0");
    QCOMPARE(QCoro::waitFor(nvmFirst.getOrvanePath()), std::optional<QString>(nvm));
    QCOMPARE(silent.count("which orvane"), 1);
}

// Only success is remembered. A failed lookup is repeated, so a CLI installed later is found
// without a new service; after that, the path is served even though the file is gone.
void tst_OrvaneServiceRunner::failedLookupIsNotCached()
{
    TestHome home;
    FakeShell shell;
    OrvaneService service(nullptr);
    service.setShellRunner(shell.function());
    QCOMPARE(QCoro::waitFor(service.getOrvanePath()), std::nullopt);
    const QString installed = writeScript(home, ".npm-global/bin/orvane", "exit 0");
    QCOMPARE(QCoro::waitFor(service.getOrvanePath()), std::optional<QString>(installed));
    QFile::remove(installed);
    for (int served = 0; served < 3; ++served)
        QCOMPARE(QCoro::waitFor(service.getOrvanePath()), std::optional<QString>(installed));
}

void tst_OrvaneServiceRunner::serviceLogKeepsTheNewest100()
{
    OrvaneService service(nullptr);
    // The log holds 100 entries, so the 101st pushes out "entry 1" and "entry 2" becomes the
    // oldest.
    for (int i = 1; i <= 101; ++i)
        service.addLog(QStringLiteral("entry %1").arg(i));
    QCOMPARE(service.logs().size(), 100);
    QVERIFY(service.logs().first().endsWith(QStringLiteral("] entry 2")));
    QVERIFY(service.logs().last().startsWith(QLatin1Char('[')));
    // The token's value must be masked before the entry is stored, wherever in the message the
    // address stands.
    service.addLog("Restart output: http://127.0.0.1:1/?token=abc123&x=1");
    QVERIFY(!service.logs().last().contains("abc123"));
}

void tst_OrvaneServiceRunner::dashboardAddressAndToken_data()
{
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<QString>("opened");
    QTest::newRow("no token") << std::optional<QString>() << "http://127.0.0.1:18789";
    QTest::newRow("empty token") << std::optional<QString>("") << "http://127.0.0.1:18789";
    QTest::newRow("plain token") << std::optional<QString>("abc") << "http://127.0.0.1:18789?token=abc";
    // Left unencoded, the & would end the token and begin another query parameter; it becomes %26,
    // the equals sign %3D and the space %20.
    QTest::newRow("token is percent-encoded") << std::optional<QString>("a&b=c d")
                                              << "http://127.0.0.1:18789?token=a%26b%3Dc%20d";
}

void tst_OrvaneServiceRunner::dashboardAddressAndToken()
{
    QFETCH(std::optional<QString>, token);
    QFETCH(QString, opened);
    OrvaneService service(nullptr);
    QList<QUrl> urls;
    // Collects the address in place of opening a browser.
    service.setUrlOpener([&urls](const QUrl &url) {
        urls.append(url);
        return true;
    });
    service.openDashboard(token);
    QCOMPARE(urls.size(), 1);
    // FullyEncoded is needed because the default form of toString would turn %20 back into a
    // space.
    QCOMPARE(urls.first().toString(QUrl::FullyEncoded), opened);
    // The logged address carries no query, which keeps the token out of the log.
    QVERIFY(service.logs().last().endsWith(QStringLiteral("Opened dashboard at http://127.0.0.1:18789")));
}

void tst_OrvaneServiceRunner::gatewayLogTail()
{
    TestHome home;
    OrvaneService service(nullptr);
    // A missing file, an empty file and a file with text give three different answers, the first
    // two as a one-line message in place of log lines.
    QCOMPARE(QCoro::waitFor(service.readGatewayLogs(200)),
             QStringList{"Log file not found: " + home.filePath(".orvane/logs/gateway.log")});
    home.writeFile(".orvane/logs/gateway.log", "");
    QCOMPARE(QCoro::waitFor(service.readGatewayLogs(200)), QStringList{"Failed to read logs"});
    // Blank lines are dropped before the limit counts, so a limit of 1 gives "three" and not the
    // empty rest after the last newline.
    home.writeFile(".orvane/logs/gateway.log", "one\n\ntwo\nthree\n");
    QCOMPARE(QCoro::waitFor(service.readGatewayLogs(200)), (QStringList{"one", "two", "three"}));
    QCOMPARE(QCoro::waitFor(service.readGatewayLogs(1)), QStringList{"three"});
}

void tst_OrvaneServiceRunner::fetchVersion_data()
{
    QTest::addColumn<std::optional<QString>>("output");
    QTest::addColumn<QString>("version");
    QTest::newRow("bare") << std::optional<QString>("2026.7.2") << "2026.7.2";
    QTest::newRow("product name and v") << std::optional<QString>("Orvane v2026.7.2 (abc)") << "2026.7.2";
    QTest::newRow("four parts") << std::optional<QString>("1.2.3.4.5") << "1.2.3.4";
    QTest::newRow("no number: trimmed text") << std::optional<QString>(" dev build ") << "dev build";
    QTest::newRow("blank keeps the known version") << std::optional<QString>("   ") << "1.0.0";
    QTest::newRow("no output keeps it") << std::optional<QString>() << "1.0.0";
}

void tst_OrvaneServiceRunner::fetchVersion()
{
    QFETCH(std::optional<QString>, output);
    QFETCH(QString, version);
    TestHome home;
    writeScript(home, ".npm-global/bin/orvane", "exit 0");
    FakeShell shell;
    shell.on("--version", std::optional<QString>("1.0.0"));
    OrvaneService service(nullptr);
    service.setShellRunner(shell.function());
    // The first fetch establishes 1.0.0 as the known version, which the rows with blank or missing
    // output expect to find unchanged after the second.
    QCoro::waitFor(service.fetchVersion());
    QCOMPARE(service.version(), QStringLiteral("1.0.0"));
    shell.clear();
    shell.on("--version", output);
    QCoro::waitFor(service.fetchVersion());
    QCOMPARE(service.version(), version);
    // The path is quoted for the shell, and standard error is discarded so that warnings cannot be
    // taken for a version.
    QVERIFY(shell.lines().last().endsWith(QStringLiteral("/.npm-global/bin/orvane' --version 2>/dev/null")));
}

// Supplies a core application without a GUI, which gives the coroutines an event loop. The moc
// include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_OrvaneServiceRunner)
#include "tst_OrvaneServiceRunner.moc"
