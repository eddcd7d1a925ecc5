/*
 * Drives real bash shells through TerminalSession and reads their output back from the emulated
 * screen, and checks in data tables how ShellLaunchPlan picks a shell, a folder and an
 * environment. A fresh home is made before each test; startShell turns a small, fixed environment
 * into a launch plan and a running session. A test then types with sendText and polls the screen
 * with the QTRY macros, which keep the event loop turning so that shell output can arrive. Output
 * is asynchronous, so a test waits for a marker line before it checks anything that depends on the
 * command having run.
 */
#include "Features/Chat/Terminal/ShellLaunchPlan.h"
#include "Features/Chat/Terminal/TerminalSession.h"
#include "TestHome.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {

// An upper bound, not a delay: the QTRY macros return as soon as their condition holds, so a
// generous value costs time only when a test fails.
constexpr int kWaitMs = 15000;
// For the tests that push thousands of lines or megabytes through the terminal.
constexpr int kFloodWaitMs = 300000;

// Searches scrollback and screen together. Negative numbers address the scrollback, so with 3
// lines in it and 10 rows the loop runs from -3, the oldest, to 9, the bottom row. The whole line
// must match, so a prompt followed by the same text does not count.
bool screenHasLine(const TerminalSession &session, const QString &text)
{
    for (int line = -session.scrollbackCount(); line < session.rows(); ++line) {
        if (session.lineText(line) == text)
            return true;
    }
    return false;
}

// Looks at the visible rows alone, so text that has scrolled off is not found. An empty result
// means no match, which the callers poll on.
QString screenLineStartingWith(const TerminalSession &session, const QString &prefix)
{
    for (int line = 0; line < session.rows(); ++line) {
        if (const QString text = session.lineText(line); text.startsWith(prefix))
            return text;
    }
    return {};
}

// Signal 0 delivers nothing and only asks whether the process exists. ESRCH tells a missing
// process from one that may not be signalled (EPERM). A zombie still exists, so this turns true
// only once the process has been reaped.
bool processGone(pid_t pid)
{
    return kill(pid, 0) == -1 && errno == ESRCH;
}

// Gone, or dead and waiting for a parent that may never reap it.
bool processEnded(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The file is missing once the process is gone, and on systems without /proc; kill then
    // decides.
    if (!stat.open(QIODevice::ReadOnly))
        return processGone(pid);
    const QByteArray fields = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or brackets, so the state
    // letter is found from the last ')'. In "12 (yes) Z 1" that bracket is at 7, and the letter at
    // 9 is Z, a zombie.
    return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
}

// The longest time between two turns of the event loop while it runs.
class EventLoopGaps
{
public:
    EventLoopGaps()
    {
        // A zero interval fires once per pass of the event loop, so the time between two timeouts
        // is how long the loop was held up.
        m_turn.setInterval(0);
        // restart() returns the time since the last turn and starts the next measurement in one
        // step. A stall still going on is not counted until the loop turns again.
        QObject::connect(&m_turn, &QTimer::timeout, [this] { m_longestMs = std::max(m_longestMs, m_sinceTurn.restart()); });
        m_sinceTurn.start();
        m_turn.start();
    }
    qint64 longestMs() const { return m_longestMs; }

private:
    QTimer m_turn;
    QElapsedTimer m_sinceTurn;
    qint64 m_longestMs = 0;
};

} // namespace

class TerminalSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chooseShell_data();
    void chooseShell();
    void chooseWorkingDirectory_data();
    void chooseWorkingDirectory();
    void environmentIsTheTerminalsOwn_data();
    void environmentIsTheTerminalsOwn();

    void shellRunsWhatIsTyped();
    void shellSeesTerminalEnvironmentAndFolder();
    void resizeReachesTheShell();
    void outputScrollsIntoScrollback();
    void scrollbackKeepsBlanksThatShow();
    void scrollbackKeepsTheNewestLinesPastItsLimit();
    void shellExitIsReported();
    void missingShellSaysSoOnScreen();
    void destroyingTheSessionEndsTheShell();
    void floodLeavesTheEventLoopTurning();
    void closingEndsAFlood();

private:
    std::unique_ptr<TerminalSession> startShell(int rows, int cols, const QProcessEnvironment &extra = {});

    std::unique_ptr<TestHome> m_home;
    QString m_workspace;
};

// Qt Test calls this before each test function and each data row, so files written by one run are
// not seen by the next.
void TerminalSessionTest::init()
{
    m_home = std::make_unique<TestHome>();
    m_workspace = m_home->filePath(QStringLiteral(".orvane/workspace"));
    // The folder has to exist: the "existing folder" row and the $PWD check both expect it to be
    // chosen over the home.
    QDir().mkpath(m_workspace);
}

void TerminalSessionTest::cleanup()
{
    // A session is local to its test function and is gone by now, so its shell does not outlive
    // the home it was started in.
    m_home.reset();
}

// Hands back the session even when start reports an error, which is only logged; the caller's own
// checks then fail.
std::unique_ptr<TerminalSession> TerminalSessionTest::startShell(int rows, int cols, const QProcessEnvironment &extra)
{
    // Default-constructed, so empty: nothing from the environment of the test run itself leaks
    // into the plan.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), m_home->path());
    environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    // The first entry is a marker that shellSeesTerminalEnvironmentAndFolder expects not to find
    // in the shell's PATH.
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/zorvath-app-only-path:/usr/bin:/bin"));
    // Merged last so that a caller's values replace the defaults, as the missing-shell test does
    // with SHELL.
    environment.insert(extra);
    auto session = std::make_unique<TerminalSession>(rows, cols);
    const auto started = session->start(ShellLaunchPlan::make(environment, m_workspace, m_home->path()));
    if (!started)
        qWarning() << started.error();
    return session;
}

void TerminalSessionTest::chooseShell_data()
{
    QTest::addColumn<QString>("shellVariable");
    QTest::addColumn<bool>("isSet");
    QTest::addColumn<QString>("expected");
    // The fallback depends on the machine, so the expected value is worked out the same way: zsh
    // where it can be run, else bash.
    const QString zshOrBash =
        QFileInfo(QStringLiteral("/bin/zsh")).isExecutable() ? QStringLiteral("/bin/zsh") : QStringLiteral("/bin/bash");
    QTest::newRow("SHELL chosen as is") << "/usr/bin/fish" << true << "/usr/bin/fish";
    QTest::newRow("SHELL unset") << "" << false << zshOrBash;
    // An empty SHELL counts as unset. The isSet column keeps the two cases apart, since both carry
    // an empty string.
    QTest::newRow("SHELL empty") << "" << true << zshOrBash;
}

void TerminalSessionTest::chooseShell()
{
    QFETCH(QString, shellVariable);
    QFETCH(bool, isSet);
    QFETCH(QString, expected);
    QProcessEnvironment environment;
    if (isSet)
        environment.insert(QStringLiteral("SHELL"), shellVariable);
    QCOMPARE(ShellLaunchPlan::chooseShell(environment), expected);
}

void TerminalSessionTest::chooseWorkingDirectory_data()
{
    QTest::addColumn<QString>("relativeWorkspace");
    QTest::addColumn<bool>("expectWorkspace");
    QTest::newRow("existing folder") << ".orvane/workspace" << true;
    QTest::newRow("empty path") << "" << false;
    QTest::newRow("folder not made yet") << ".orvane/workspace-research" << false;
    // A file is no place to start a shell in.
    QTest::newRow("a file") << "notes.txt" << false;
}

void TerminalSessionTest::chooseWorkingDirectory()
{
    QFETCH(QString, relativeWorkspace);
    QFETCH(bool, expectWorkspace);
    m_home->writeFile(QStringLiteral("notes.txt"), "x");
    // An empty path is passed on as it is, because joined to the home it would no longer test the
    // empty case.
    const QString workspace = relativeWorkspace.isEmpty() ? QString() : m_home->filePath(relativeWorkspace);
    QCOMPARE(ShellLaunchPlan::chooseWorkingDirectory(workspace, m_home->path()),
             expectWorkspace ? workspace : m_home->path());
}

// The expected entries are compared as a list, so their order counts. In the first row LC_TIME
// goes in before LANGUAGE but comes out after it.
void TerminalSessionTest::environmentIsTheTerminalsOwn_data()
{
    QTest::addColumn<QStringList>("locale");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("user's UTF-8 locale kept")
        << QStringList{"LANG=de_DE.UTF-8", "LC_TIME=en_GB.UTF-8", "LANGUAGE=de:en"}
        << QStringList{"LANG=de_DE.UTF-8", "LANGUAGE=de:en", "LC_TIME=en_GB.UTF-8"};
    QTest::newRow("lower-case codeset kept") << QStringList{"LANG=de_DE.utf8"} << QStringList{"LANG=de_DE.utf8"};
    QTest::newRow("no locale at all") << QStringList{} << QStringList{"LANG=C.UTF-8"};
    // C names no language to carry over, so the character type alone moves to C.UTF-8 and LANG
    // stays as the user set it.
    QTest::newRow("POSIX locale") << QStringList{"LANG=C"} << QStringList{"LANG=C", "LC_CTYPE=C.UTF-8"};
    // The codeset is swapped and the language kept: de_DE.ISO-8859-1 leads to de_DE.UTF-8, which
    // the test's installed list holds.
    QTest::newRow("Latin-1 locale gets its language in UTF-8")
        << QStringList{"LANG=de_DE.ISO-8859-1", "LC_MESSAGES=C"}
        << QStringList{"LANG=de_DE.ISO-8859-1", "LC_CTYPE=de_DE.UTF-8", "LC_MESSAGES=C"};
    QTest::newRow("character locale alone replaced")
        << QStringList{"LANG=de_DE.UTF-8", "LC_CTYPE=POSIX"} << QStringList{"LANG=de_DE.UTF-8", "LC_CTYPE=C.UTF-8"};
    // LC_ALL overrides LC_CTYPE, so an LC_CTYPE added beside it would have no effect; LC_ALL
    // itself has to change.
    QTest::newRow("LC_ALL wins and is replaced")
        << QStringList{"LANG=de_DE.UTF-8", "LC_ALL=C"} << QStringList{"LANG=de_DE.UTF-8", "LC_ALL=C.UTF-8"};
    QTest::newRow("UTF-8 locale the machine lacks")
        << QStringList{"LANG=en_US.UTF-8"} << QStringList{"LANG=en_US.UTF-8", "LC_CTYPE=C.UTF-8"};
    // fr_FR is in the installed list but fr_FR.UTF-8 is not, so the last resort C.UTF-8 is used.
    QTest::newRow("language without its UTF-8 form")
        << QStringList{"LANG=fr_FR"} << QStringList{"LANG=fr_FR", "LC_CTYPE=C.UTF-8"};
}

// The user's locale reaches the shell; only one that cannot read UTF-8, or
// that the machine lacks, gets a UTF-8 locale the machine has beside it.
void TerminalSessionTest::environmentIsTheTerminalsOwn()
{
    QFETCH(QStringList, locale);
    QFETCH(QStringList, expected);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/u"));
    environment.insert(QStringLiteral("USER"), QStringLiteral("u"));
    // Neither this variable nor PATH appears in the expected list: both must be held back from the
    // shell.
    environment.insert(QStringLiteral("ORVANE_CONFIG_PATH"), QStringLiteral("/x"));
    // Splits at the first '=' and keeps the rest whole as the value.
    for (const QString &entry : std::as_const(locale))
        environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    // A fixed list in place of the machine's own locales gives the same results everywhere.
    const QStringList installed{"C", "POSIX", "C.UTF-8", "de_DE.UTF-8", "de_DE.utf8", "de_DE.ISO-8859-1", "en_GB.UTF-8", "fr_FR"};
    const auto isInstalled = [&](const QString &name) { return installed.contains(name); };
    QCOMPARE(ShellLaunchPlan::terminalEnvironment(environment, isInstalled),
             QStringList({"TERM=xterm-256color", "COLORTERM=truecolor", "USER=u", "HOME=/home/u"}) + expected);
    // These two ask the real machine, so C.UTF-8 must be installed where the test runs.
    QVERIFY(ShellLaunchPlan::isInstalledLocale(QStringLiteral("C.UTF-8")));
    QVERIFY(!ShellLaunchPlan::isInstalledLocale(QStringLiteral("xx_NOWHERE.UTF-8")));
}

void TerminalSessionTest::shellRunsWhatIsTyped()
{
    auto session = startShell(24, 80);
    QVERIFY(session->isRunning());
    // The quotes keep the typed command line itself from matching.
    session->sendText(QStringLiteral("echo hel''lo\r"));
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(*session, QStringLiteral("hello")), kWaitMs);
}

void TerminalSessionTest::shellSeesTerminalEnvironmentAndFolder()
{
    // 200 columns keep the answer on one row; wrapped, it would be spread over several lines and
    // the comparison below would fail.
    auto session = startShell(24, 200);
    // The typed command follows a prompt and "echo", so only its output starts with "T=".
    session->sendText(QStringLiteral("echo \"T=$TERM C=$COLORTERM L=$LANG W=$PWD P=$PATH\"\r"));
    QTRY_VERIFY_WITH_TIMEOUT(!screenLineStartingWith(*session, QStringLiteral("T=")).isEmpty(), kWaitMs);
    const QString line = screenLineStartingWith(*session, QStringLiteral("T="));
    // The test's environment has no locale: the shell gets one that reads UTF-8.
    QVERIFY2(line.startsWith(QStringLiteral("T=xterm-256color C=truecolor L=C.UTF-8 W=") + m_workspace + " P="),
             qPrintable(line));
    QVERIFY2(!line.contains(QStringLiteral("zorvath-app-only-path")), qPrintable(line));
}

void TerminalSessionTest::resizeReachesTheShell()
{
    auto session = startShell(24, 80);
    // This resize may land while the shell is still starting; the second one comes after it has
    // answered a command. stty prints rows before columns, hence "12 50".
    session->resize(12, 50);
    QCOMPARE(session->rows(), 12);
    QCOMPARE(session->cols(), 50);
    session->sendText(QStringLiteral("stty size\r"));
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(*session, QStringLiteral("12 50")), kWaitMs);
    session->resize(30, 100);
    session->sendText(QStringLiteral("stty size\r"));
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(*session, QStringLiteral("30 100")), kWaitMs);
}

void TerminalSessionTest::outputScrollsIntoScrollback()
{
    auto session = startShell(10, 80);
    session->sendText(QStringLiteral("for i in {1..60}; do echo row$i; done\r"));
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(*session, QStringLiteral("row60")), kWaitMs);
    // Sixty rows cannot fit on a ten-row screen, so row1 below can only be found in the
    // scrollback.
    QVERIFY(session->scrollbackCount() > 0);
    QVERIFY(screenHasLine(*session, QStringLiteral("row1")));
    // Growing the screen takes lines back from the scrollback without losing any.
    const int before = session->scrollbackCount();
    session->resize(20, 80);
    QVERIFY(session->scrollbackCount() < before);
    QVERIFY(screenHasLine(*session, QStringLiteral("row1")));
    QVERIFY(screenHasLine(*session, QStringLiteral("row60")));
}

// Scrollback drops a line's plain blank end, never blanks that show colour
// (an erase paints the rest of the line in the current background).
void TerminalSessionTest::scrollbackKeepsBlanksThatShow()
{
    auto session = startShell(5, 40);
    // Prints x, sets a red background, erases to the end of the line and resets the colour. Six
    // empty lines and the marker then push that line off the five-row screen into the scrollback.
    session->sendText(QStringLiteral("printf 'x\\033[41m\\033[K\\033[0m\\n'; for i in 1 2 3 4 5 6; do echo; done; echo mar''k\r"));
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(*session, QStringLiteral("mark")), kWaitMs);
    int line = -session->scrollbackCount();
    // Walks from the oldest line towards the screen. Reaching 0 means that x was not found, which
    // the next check reports.
    while (line < 0 && session->lineText(line) != QStringLiteral("x"))
        ++line;
    QVERIFY(line < 0);
    // Column 39 is the last of 40 and holds no text, so it keeps a colour only if the painted
    // blanks were stored.
    QVERIFY(session->cellAt(line, 39).background.has_value());
    QCOMPARE(session->cellAt(line, 39).background, session->cellAt(line, 1).background);
    const TerminalCell plain = session->cellAt(line - 1, 39);
    QVERIFY(!plain.background && plain.text.isEmpty());
}

// Past the limit the oldest lines go and their storage is reused: every kept
// line must read exactly as written, with nothing left of the line before.
void TerminalSessionTest::scrollbackKeepsTheNewestLinesPastItsLimit()
{
    auto session = startShell(10, 80);
    // sed turns 9, 90 to 99 and 900 to 999 into longer lines such as long-999, so a long line's
    // storage later goes to a shorter one.
    session->sendText(QStringLiteral("seq 1 7000 | sed 's/^9/long-9/'; echo seq-do''ne\r"));
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(*session, QStringLiteral("seq-done")), kFloodWaitMs);
    QCOMPARE(session->scrollbackCount(), TerminalSession::scrollbackLimit);
    // Lines starting with 9 are longer than the ones reusing their storage next.
    auto written = [](int value) {
        const QString number = QString::number(value);
        return number.startsWith(QLatin1Char('9')) ? QStringLiteral("long-") + number : number;
    };
    int expected = 0;
    for (int line = -session->scrollbackCount(); line < 0; ++line) {
        const QString text = session->lineText(line);
        bool isNumber = false;
        // remove() changes the string in place, so it works on a copy and text stays intact for
        // the comparison below.
        const int value = QString(text).remove(QStringLiteral("long-")).toInt(&isNumber);
        // Skips prompt and command lines. A garbled number is skipped too, but expected then
        // stands still and the next number fails to match it.
        if (!isNumber)
            continue;
        if (expected > 0)
            QCOMPARE(value, expected);
        QCOMPARE(text, written(value));
        expected = value + 1;
    }
    // The last few numbers are still on the ten-row screen, so the scrollback ends slightly before
    // 7000. The check also fails if no number was found at all.
    QVERIFY(expected > 6990);
}

void TerminalSessionTest::shellExitIsReported()
{
    auto session = startShell(24, 80);
    // Connected before the command is sent, so the signal cannot be missed.
    QSignalSpy finished(session.get(), &TerminalSession::finished);
    session->sendText(QStringLiteral("echo bye''bye; exit\r"));
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, kWaitMs);
    QVERIFY(!session->isRunning());
    // The last contents stay.
    QVERIFY(screenHasLine(*session, QStringLiteral("byebye")));
    // Nothing is checked afterwards: the call just has to return with no shell left to read the
    // text.
    session->sendText(QStringLiteral("ignored\r"));
}

void TerminalSessionTest::missingShellSaysSoOnScreen()
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("SHELL"), QStringLiteral("/nonexistent/shell"));
    auto session = startShell(24, 80, environment);
    // The failure is reported as terminal text, and the session's end is waited for separately
    // because it may come later.
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(*session, QStringLiteral("Cannot start /nonexistent/shell")), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!session->isRunning(), kWaitMs);
}

void TerminalSessionTest::destroyingTheSessionEndsTheShell()
{
    auto session = startShell(24, 80);
    const pid_t pid = session->processId();
    QVERIFY(pid > 0);
    // Waits for a shell that is up and answering, so that the end of a working shell is tested and
    // not a failed start.
    session->sendText(QStringLiteral("echo rea''dy\r"));
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(*session, QStringLiteral("ready")), kWaitMs);
    QVERIFY(!processGone(pid));
    session.reset();
    // A zombie still answers signal 0, so this passes only when the shell has been reaped as well
    // as ended.
    QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), kWaitMs);
}

// Old behaviour read until the terminal was empty, which a fast writer never
// lets happen: the window froze for seconds. The bound is far above a turn's
// share of the flood and far below such a freeze.
void TerminalSessionTest::floodLeavesTheEventLoopTurning()
{
    auto session = startShell(24, 80);
    // Created after the session, so the time spent starting the shell is not measured.
    EventLoopGaps gaps;
    // yes writes two bytes a line, so this is two million lines.
    session->sendText(QStringLiteral("yes | head -c 4000000; echo flood-do''ne\r"));
    QTRY_VERIFY_WITH_TIMEOUT(!screenLineStartingWith(*session, QStringLiteral("flood-done")).isEmpty(), kFloodWaitMs);
    QVERIFY2(gaps.longestMs() < 1000, qPrintable(QStringLiteral("longest gap %1 ms").arg(gaps.longestMs())));
}

void TerminalSessionTest::closingEndsAFlood()
{
    auto session = startShell(24, 80);
    const QString pidFile = m_home->filePath(QStringLiteral("flood.pid"));
    // The single quotes leave $$ to sh, and exec turns that same process into yes, so the number
    // in the file is the process id of yes.
    session->sendText(QStringLiteral("sh -c 'echo $$ > %1; exec yes'\r").arg(pidFile));
    // A "y" on screen means exec has happened, and the file was written before that.
    QTRY_VERIFY_WITH_TIMEOUT(!screenLineStartingWith(*session, QStringLiteral("y")).isEmpty(), kWaitMs);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t floodPid = file.readAll().trimmed().toInt();
    QVERIFY(floodPid > 0);
    const pid_t shellPid = session->processId();
    session.reset();
    QTRY_VERIFY_WITH_TIMEOUT(processGone(shellPid), kWaitMs);
    // yes is a child of the shell, not of this test. Once the shell is dead it may stay a zombie
    // under a parent that does not reap it, so processEnded is used here.
    QTRY_VERIFY_WITH_TIMEOUT(processEnded(floodPid), kWaitMs);
}

// Supplies main with a QCoreApplication: the tests need an event loop but no display.
QTEST_GUILESS_MAIN(TerminalSessionTest)
#include "tst_TerminalSession.moc"
