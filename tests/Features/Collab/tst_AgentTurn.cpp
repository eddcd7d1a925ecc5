/*
 * Checks how one agent turn becomes a shell command that reads its prompt from a temporary file.
 * The tests that need no core hand a CollabViewModel a fake runner, which looks at that file while
 * the turn is still under way and keeps what it saw in a RunnerLog for the assertions made
 * afterwards. TMPDIR is redirected for them, so leftover prompt files can be counted in a folder
 * of their own. The last test puts a real executor and service behind the same controller, so the
 * quoting goes through an actual command.
 */
#include "StandInCli.h"
#include "TestHome.h"

#include "Core/Command/AgentTurn.h"
#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Points the temporary folder (TMPDIR) at a folder of its own while it lives.
struct TemporaryFolder
{
    // Declared before path, which is built from it. It is created while TMPDIR still has its old
    // value.
    QTemporaryDir root;
    QString path;
    // Read during member initialisation, so it is taken before the constructor body replaces the
    // variable.
    QByteArray previous = qgetenv("TMPDIR");

    explicit TemporaryFolder(const QString &name = u"tmp"_s)
        : path(root.filePath(name))
    {
        QDir().mkpath(path);
        qputenv("TMPDIR", path.toUtf8());
    }
    ~TemporaryFolder() { qputenv("TMPDIR", previous); }

    QStringList promptFiles() const
    {
        // Hidden names are listed too, so a leftover is found even when its name starts with a
        // dot.
        return QDir(path).entryList({CollabViewModel::promptFilePrefix + u"*"_s}, QDir::Files | QDir::Hidden);
    }
};

// What the runner saw while the turn ran.
struct RunnerLog
{
    // Each call overwrites the fields below; only the call count adds up.
    QString line;
    double timeout = 0;
    QByteArray promptContent;
    QFile::Permissions promptPermissions;
    int calls = 0;
};

// The runner keeps references to both arguments, so they must outlive the controller that holds
// it. The tests declare them before the controller for that reason.
CoreCommandRunner recordingRunner(RunnerLog &log, const TemporaryFolder &tmp)
{
    return [&log, &tmp](QString line, double timeout) -> QCoro::Task<std::optional<QString>> {
        ++log.calls;
        log.line = line;
        log.timeout = timeout;
        const QStringList files = tmp.promptFiles();
        // With no file, or more than one, the content stays as it was and the comparison in the
        // test fails.
        if (files.size() == 1) {
            QFile file(QDir(tmp.path).filePath(files.first()));
            log.promptPermissions = file.permissions();
            if (file.open(QIODevice::ReadOnly))
                log.promptContent = file.readAll();
        }
        co_return u"reply"_s;
    };
}

CollabOperations operationsWith(CoreCommandRunner runner)
{
    CollabOperations operations;
    operations.runCommand = std::move(runner);
    operations.appendCommanderMessage = [](const ChatMessage &) {};
    operations.loadAvailableAgents = [] {};
    operations.availableAgents = [] { return QList<AgentOption>(); };
    return operations;
}

// Pasted into a double-quoted argument, the inner double quotes, $HOME and the backticks would be
// changed by the shell. The backslash and n are two characters that must not turn into a line
// break.
const QString trickyPrompt = u"Say \"hi\" and 'bye'; cost $HOME and `date`\n\\n stays\nlast line"_s;

} // namespace

// One agent turn: the command line, its private prompt file, the size limit
// of one argument, and a real round trip through the stand-in core.
class tst_AgentTurn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The last number of each request, such as 1230 beside 1200, is the runner's own limit and
    // does not show in the expected line.
    void commandLines_data()
    {
        QTest::addColumn<AgentTurnRequest>("request");
        QTest::addColumn<QString>("line");
        const QString tail = u" -m \"$(cat '/tmp/p.txt')\" 2>&1"_s;
        QTest::newRow("commander")
            << AgentTurnRequest{u"commander"_s, u"quorvex-intent-1a2b3c4d"_s, u"m"_s, std::nullopt, std::nullopt, 1200, 1230, {}}
            << u"orvane agent --agent 'commander' --session-id 'quorvex-intent-1a2b3c4d' --timeout 1200"_s + tail;
        // An apostrophe inside single quotes is written by closing the quotes, escaping it and
        // opening them again. The && keeps the agent from running when the folder cannot be
        // entered.
        QTest::newRow("sub-task in its folder")
            << AgentTurnRequest{u"main"_s, u"quorvex-collab-c-main-1"_s, u"m"_s, u"/w/Bob's task"_s, u"collab-c"_s, 60, 90, {}}
            << u"cd '/w/Bob'\\''s task' && orvane agent --agent 'main' --session-id 'quorvex-collab-c-main-1' --timeout 60 --channel 'collab-c'"_s
                   + tail;
        // Fields left unset drop their whole flag instead of passing an empty value.
        QTest::newRow("help assistant")
            << AgentTurnRequest{u"help-assistant"_s, std::nullopt, u"m"_s, std::nullopt, std::nullopt, std::nullopt, 120, {}}
            << u"orvane agent --agent 'help-assistant'"_s + tail;
    }

    void commandLines()
    {
        QFETCH(AgentTurnRequest, request);
        QTEST(AgentTurn::commandLine(request, u"/tmp/p.txt"_s), "line");
    }

    void aTurnWritesAPrivatePromptFileAndRemovesIt()
    {
        TestHome home;
        TemporaryFolder tmp;
        RunnerLog log;
        CollabViewModel vm(operationsWith(recordingRunner(log, tmp)));
        CommanderConfig config = vm.config();
        config.agentTimeout = 600;
        vm.setConfig(config);

        // The explicit 180 wins over the configured 600, and the runner gets 30 more than the
        // command line: 210. The second call gives no timeout, so 600 and 630 apply.
        const auto reply = QCoro::waitFor(vm.runAgentCommand(u"commander"_s, u"quorvex-collab-c-research"_s, trickyPrompt,
                                                             std::nullopt, std::nullopt, 180));
        QCOMPARE(reply, std::optional(u"reply"_s));
        QVERIFY(log.line.contains(u" --timeout 180 "_s));
        QCOMPARE(log.timeout, 210.0);
        QCOMPARE(log.promptContent, trickyPrompt.toUtf8());
        // Qt reports the current user's rights beside the owner's, so both sets are masked out.
        // The content check above proves that a file was seen; without one the empty permissions
        // would pass as well.
        QCOMPARE(log.promptPermissions & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        QVERIFY(tmp.promptFiles().isEmpty());

        QCoro::waitFor(vm.runAgentCommand(u"commander"_s, u"s"_s, u"m"_s, std::nullopt, std::nullopt));
        QVERIFY(log.line.contains(u" --timeout 600 "_s));
        QCOMPARE(log.timeout, 630.0);
    }

    void aPromptTooLongForOneArgumentIsRefusedBeforeRunning()
    {
        TestHome home;
        TemporaryFolder tmp;
        RunnerLog log;
        // Command substitution strips trailing newlines, so the two at the end do not count
        // towards the limit.
        const QString fits = QString(AgentTurn::maxPromptBytes, u'x') + u"\n\n"_s;
        // The limit counts UTF-8 bytes: é takes two, so this text has exactly maxPromptBytes
        // characters but is one byte over.
        const QString tooLong = QString(AgentTurn::maxPromptBytes - 1, u'x') + u"é"_s;
        QVERIFY(AgentTurn::fitsOneArgument(fits));
        QVERIFY(!AgentTurn::fitsOneArgument(tooLong));

        CollabViewModel vm(operationsWith(recordingRunner(log, tmp)));
        const auto reply = QCoro::waitFor(vm.runAgentCommand(u"commander"_s, u"s"_s, tooLong, std::nullopt, std::nullopt));
        QVERIFY(!reply);
        QCOMPARE(log.calls, 0);
        QVERIFY(tmp.promptFiles().isEmpty());
    }

    void anUnwritablePromptFileRunsNothing()
    {
        TestHome home;
        TemporaryFolder tmp;
        RunnerLog log;
        QFile::remove(tmp.path);
        // rmdir removes only an empty folder, which holds here because no turn has run yet.
        QDir().rmdir(tmp.path);
        QFile blocker(tmp.path);
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        CollabViewModel vm(operationsWith(recordingRunner(log, tmp)));
        QVERIFY(!QCoro::waitFor(vm.runAgentCommand(u"commander"_s, u"s"_s, u"m"_s, std::nullopt, std::nullopt)));
        QCOMPARE(log.calls, 0);
    }

    void thePromptReachesTheCommanderUnchangedThroughTheStandIn()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
        TestHome home;
        StandInCli cli(home);
        // The apostrophe in the folder name makes the path given to cat need escaping too.
        TemporaryFolder tmp(u"it's tmp"_s);
        home.writeFile(u".orvane/orvane.json"_s, R"({"agents": {"list": [{"id": "main", "default": true}]}})");
        // The reply puts the received text between angle brackets, so whitespace lost or added at
        // either end would show.
        home.writeFile(u".orvane/standin/rules.json"_s,
                       "{\"rules\": [{\"match\": {\"agent\": \"commander\", \"via\": \"cli\"}, "
                       "\"reply\": \"standin: echo text=\\\"<{{text}}>\\\"\"}]}");
        CommandExecutor executor;
        OrvaneService service(&executor);
        CollabOperations operations = operationsWith([&service](QString line, double timeout) {
            return service.runCommand(line, timeout);
        });
        CollabViewModel vm(std::move(operations));
        vm.ensureCommanderAgent();

        // The two newlines added here are expected to be gone from the echoed text, the rest to be
        // unchanged.
        const auto output = QCoro::waitFor(vm.runAgentCommand(u"commander"_s, u"quorvex-chat-1a2b3c4d"_s,
                                                              trickyPrompt + u"\n\n"_s, std::nullopt, std::nullopt));
        QCOMPARE(ChatSessionKeys::filterAgentOutput(output), std::optional(u"<"_s + trickyPrompt + u">"_s));
        QVERIFY(tmp.promptFiles().isEmpty());
        QVERIFY(QFileInfo::exists(home.filePath(u".orvane/agents/commander/sessions/quorvex-chat-1a2b3c4d.jsonl"_s)));
    }
};

QTEST_GUILESS_MAIN(tst_AgentTurn)
#include "tst_AgentTurn.moc"
