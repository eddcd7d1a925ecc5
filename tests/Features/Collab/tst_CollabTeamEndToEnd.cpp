#include "StandInCli.h"
#include "TestHome.h"

#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Serves as the session id, and therefore reappears in the folder and core session file names that
// the last slot looks for.
const QString collabId = u"collab-20260301-093000"_s;

// The two sections of the content carry different sentences so that a test can tell where each
// went: the identity text is expected in SOUL.md and the workflow text in AGENTS.md.
MarketplaceAgent catalogueAgent(const QString &id, const QString &name)
{
    MarketplaceAgent agent;
    agent.id = id;
    agent.name = name;
    agent.emoji = u"🍵"_s;
    agent.division = u"Writing"_s;
    agent.description = name + u" writes."_s;
    agent.vibe = u"Calm"_s;
    agent.color = u"#336699"_s;
    agent.content = u"## Identity\nA tea writer.\n\n## Workflow\nWrite about tea."_s;
    return agent;
}

// Reads the file on each call, so agents added by a command are seen at once. A missing key or
// text that does not parse gives an empty array, because QJsonDocument and QJsonValue fall back to
// empty values.
QJsonArray agentList(const TestHome &home)
{
    return QJsonDocument::fromJson(home.readFile(u".orvane/orvane.json"_s)).object()[u"agents"_s][u"list"_s].toArray();
}

// An unknown id gives an empty object, whose fields read as empty strings, so a caller's
// comparison fails without a separate check.
QJsonObject listEntry(const TestHome &home, const QString &id)
{
    for (const QJsonValue &entry : agentList(home)) {
        if (entry[u"id"_s].toString() == id)
            return entry.toObject();
    }
    return {};
}

// The core stand-in behind the engine, with the agents of its configuration
// as the installed ones and a two-agent catalogue.
struct StandInHarness
{
    TestHome home;
    StandInCli cli{home};
    QTemporaryDir temporary;
    // Member initialisers run before the constructor body, so this captures the value from before
    // TMPDIR is redirected.
    QByteArray previousTemporary = qgetenv("TMPDIR");
    CommandExecutor executor;
    OrvaneService service{&executor};
    QStringList lines;
    QList<ChatMessage> posted;
    std::unique_ptr<CollabViewModel> vm;

    explicit StandInHarness(const QByteArray &config)
    {
        // A private temporary folder lets a test assert that the engine left none of its own files
        // behind.
        qputenv("TMPDIR", temporary.path().toUtf8());
        home.writeFile(u".orvane/orvane.json"_s, config);
        CollabOperations operations;
        // The line is recorded before it runs, so commands that fail are counted as well.
        operations.runCommand = [this](QString line, double timeout) {
            lines.append(line);
            return service.runCommand(line, timeout);
        };
        operations.appendCommanderMessage = [this](const ChatMessage &message) { posted.append(message); };
        operations.loadAvailableAgents = [] {};
        // Main is added by hand and is thus offered even when the configuration is unreadable. The
        // rest is read afresh, so an agent recruited a moment ago already counts as installed.
        operations.availableAgents = [this] {
            QList<AgentOption> agents{{u"main"_s, u"main"_s, {}, {}, {}, {}}};
            for (const QJsonValue &entry : agentList(home))
                agents.append({entry[u"id"_s].toString(), {}, {}, {}, {}, {}});
            return agents;
        };
        // The first id contains a space and capitals while the tests ask for "tea-expert", so a
        // recruit succeeds only if catalogue ids are normalised before they are compared.
        operations.marketplaceAgents = [] {
            return QList{catalogueAgent(u"Tea Expert"_s, u"Tea Expert"_s), catalogueAgent(u"editor"_s, u"Editor"_s)};
        };
        vm = std::make_unique<CollabViewModel>(std::move(operations));
    }
    // Runs before the members are destroyed, so TMPDIR no longer names the private folder when
    // QTemporaryDir removes it.
    ~StandInHarness() { qputenv("TMPDIR", previousTemporary); }

    // Recruiting is a coroutine; waitFor() runs an event loop until it finishes, which lets the
    // tests treat it as a plain call.
    bool recruit(const QString &agentId)
    {
        return QCoro::waitFor(vm->recruitMarketplaceAgent(agentId, u"A tea guide"_s));
    }

    QStringList postedTexts() const
    {
        QStringList texts;
        for (const ChatMessage &message : posted)
            texts << message.content;
        return texts;
    }
};

// The default is the second model of the provider, so a recruit that simply took the first one
// would be noticed.
const QByteArray twoModels = QByteArray("{\"models\": {\"providers\": {\"p\": {\"baseUrl\": \"http://127.0.0.1:9\", \"apiKey\": \"k\", ")
    + "\"models\": [{\"id\": \"a\", \"name\": \"A\"}, {\"id\": \"b\", \"name\": \"B\"}]}}}, "
    + "\"agents\": {\"defaults\": {\"model\": {\"primary\": \"p/b\"}}, \"list\": [{\"id\": \"main\", \"default\": true}]}}";

CollabSubTask planTask(qint64 id, const QString &title, std::optional<QString> agent, std::optional<QString> role,
                       QList<qint64> dependsOn = {})
{
    CollabSubTask task;
    task.id = id;
    task.title = title;
    task.agentId = std::move(agent);
    task.role = std::move(role);
    task.prompt = title + u" for the tea guide."_s;
    task.dependsOn = std::move(dependsOn);
    return task;
}

} // namespace

// Recruiting from the catalogue and running a whole approved plan against
// the stand-in core.
class tst_CollabTeamEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt calls this before each test function and each data row; a skip here keeps the test itself
    // from running.
    void init()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
    }

    void aRecruitGetsTheDefaultModelAndItsPersona()
    {
        StandInHarness h(twoModels);
        QVERIFY(h.recruit(u"tea-expert"_s));
        // The second command is the one that adds the agent, and it must name the default model
        // explicitly, in shell quotes.
        QVERIFY(h.lines.at(1).contains(u" --model 'p/b' --non-interactive --json 2>&1"_s));
        const QJsonObject entry = listEntry(h.home, u"tea-expert"_s);
        QCOMPARE(entry[u"model"_s].toString(), u"p/b"_s);
        QCOMPARE(entry[u"identity"_s][u"name"_s].toString(), u"Tea Expert"_s);
        QVERIFY(QFileInfo(h.home.filePath(u".orvane/agents/tea-expert/agent"_s)).isDir());
        const QString workspace = h.home.filePath(u".orvane/workspace-tea-expert/"_s);
        QVERIFY(QFile(workspace + u"IDENTITY.md"_s).size() > 0);
        QVERIFY(h.home.readFile(u".orvane/workspace-tea-expert/SOUL.md"_s).contains("A tea writer."));
        QVERIFY(h.home.readFile(u".orvane/workspace-tea-expert/AGENTS.md"_s).contains("Write about tea."));
        QCOMPARE(h.home.readFile(u".orvane/workspace-tea-expert/MEMORY.md"_s),
                 QByteArray("# MEMORY.md\n\n_Long-term memory for this agent._\n"));
    }

    // The folders on disk are enough to count as installed: the configuration lists just main, yet
    // recruiting succeeds without a command and without overwriting the existing identity.
    void anInstalledAgentIsLeftAlone()
    {
        StandInHarness h(twoModels);
        QDir().mkpath(h.home.filePath(u".orvane/agents/tea-expert/agent"_s));
        h.home.writeFile(u".orvane/workspace-tea-expert/IDENTITY.md"_s, "mine");
        QVERIFY(h.recruit(u"tea-expert"_s));
        QVERIFY(h.lines.isEmpty());
        QCOMPARE(h.home.readFile(u".orvane/workspace-tea-expert/IDENTITY.md"_s), QByteArray("mine"));
    }

    // The number of commands tells how far the attempt got: 0 means it was turned down before the
    // core was asked, 2 that commands ran and the agent still was not there.
    void aRecruitTheCoreDidNotAddFails_data()
    {
        QTest::addColumn<QString>("agentId");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("commands");
        QTest::newRow("id only in another case") << u"Tea-Expert"_s << twoModels << 0;
        QTest::newRow("not in the catalogue") << u"barista"_s << twoModels << 0;
        // The agent is already in the configuration but has no folder, so it is not taken for
        // installed; the add is attempted and refused.
        QTest::newRow("the core refuses the add")
            << u"tea-expert"_s
            << QByteArray("{\"agents\": {\"list\": [{\"id\": \"main\", \"default\": true}, {\"id\": \"tea-expert\"}]}}") << 2;
        QTest::newRow("the configuration does not parse") << u"editor"_s << QByteArray("{not json") << 2;
    }

    void aRecruitTheCoreDidNotAddFails()
    {
        QFETCH(QString, agentId);
        QFETCH(QByteArray, config);
        StandInHarness h(config);
        QVERIFY(!h.recruit(agentId));
        QTEST(int(h.lines.size()), "commands");
        // The id is lowered to form the workspace name. A failed recruit must leave no persona
        // there, and the configuration must stay identical byte for byte.
        QVERIFY(!QFileInfo::exists(h.home.filePath(u".orvane/workspace-"_s + agentId.toLower() + u"/IDENTITY.md"_s)));
        QCOMPARE(h.home.readFile(u".orvane/orvane.json"_s), config);
    }

    void anApprovedPlanWithARecruitRunsEveryWave()
    {
        StandInHarness h("{\"agents\": {\"list\": [{\"id\": \"main\", \"default\": true}]}}");
        // The rules select a reply by agent or by prompt text, giving Brew notes and Review
        // different ways to deliver. The checks below demand the same final layout for all three
        // sub-tasks.
        h.home.writeFile(u".orvane/standin/rules.json"_s,
                         QByteArray("{\"rules\": [{\"match\": {\"agent\": \"tea-expert\", \"contains\": \"[完成协议\"}, ")
                             + "\"reply\": \"standin: subtask-artifacts\"}, "
                             + "{\"match\": {\"contains\": \"Review for the tea guide\"}, \"reply\": \"standin: subtask-stray\"}]}");
        CollabSubTask brew = planTask(2, u"Brew notes"_s, u"tea-expert"_s, std::nullopt, {1});
        brew.needsRecruit = true;
        CollabSession session;
        session.id = collabId;
        session.taskDescription = u"Write a tea guide"_s;
        session.taskContext = u"For beginners"_s;
        session.subtasks = {planTask(1, u"Outline"_s, std::nullopt, u"writer"_s), brew,
                            planTask(3, u"Review"_s, std::nullopt, u"reviewer"_s, {1})};
        session.createdAt = QDateTime::currentDateTimeUtc();
        // The state that approval starts from is set by hand, since no planning turn runs here:
        // the session goes in first, then the phase.
        h.vm->ensureCommanderAgent();
        h.vm->setSession(session);
        h.vm->setPhase(CollabPhase::AwaitingApproval);

        h.vm->confirmAndExecute();
        // Execution continues in the event loop, which this macro keeps running while it polls the
        // phase. On a timeout it leaves the slot, so the checks below see only a finished run.
        QTRY_COMPARE_WITH_TIMEOUT(h.vm->phase(), CollabPhase::Completed, 90000);
        QVERIFY(!h.vm->isRunning());
        for (const CollabSubTask &task : h.vm->session()->subtasks)
            QVERIFY2(task.status.kind == CollabTaskStatus::Kind::completed, qPrintable(task.title));

        QCOMPARE(h.vm->recruitEntries(), (QList<RecruitEntry>{{u"writer"_s, RecruitEntry::Status::ready},
                                                              {u"tea-expert"_s, RecruitEntry::Status::recruited},
                                                              {u"reviewer"_s, RecruitEntry::Status::ready}}));
        QVERIFY(h.postedTexts().contains(u"Team ready: 2 existing agents, 1 newly recruited, starting task execution..."_s));
        const QDir folder(CollabViewModel::collabDirPath(collabId));
        QVERIFY(QFileInfo::exists(folder.filePath(u"context.md"_s)));
        QVERIFY(QFileInfo::exists(folder.filePath(u"plan.json"_s)));
        // Each product must end up under artifacts, with no copy left beside output.md.
        for (const CollabSubTask &task : h.vm->session()->subtasks) {
            const QDir taskFolder(folder.filePath(CollabViewModel::taskDirName(task)));
            QVERIFY2(QFileInfo::exists(taskFolder.filePath(u"artifacts/result.md"_s)), qPrintable(task.title));
            QVERIFY(QFileInfo::exists(taskFolder.filePath(u"output.md"_s)));
            QVERIFY(!QFileInfo::exists(taskFolder.filePath(u"result.md"_s)));
        }
        // The recruit's products had no summary: the engine wrote it.
        QVERIFY(h.vm->session()->subtasks.at(1).result->startsWith(u"# 任务完成（系统自动生成）"_s));
        // The session name ends in 2, the sub-task's own id: its single dependency ran on main, so
        // there was no session of the same agent to continue.
        QVERIFY(QFileInfo::exists(h.home.filePath(u".orvane/agents/tea-expert/sessions/quorvex-collab-"_s + collabId
                                                  + u"-tea-expert-2.jsonl"_s)));
        // Two waves: the outline, then the two sub-tasks that waited for it.
        QStringList results = h.postedTexts();
        // Keeps only the completion messages, one for each sub-task. The outline must come first;
        // the order of the other two is left open because they share a wave.
        results.removeIf([](const QString &text) { return !text.startsWith(u"✅ #"_s) || !text.contains(u") Completed"_s); });
        QCOMPARE(results.size(), 3);
        QVERIFY(results.first().startsWith(u"✅ #1 Outline (writer) Completed (files: result.md)"_s));
        QVERIFY(QDir(h.temporary.path()).entryList({u"quorvex_collab_*"_s}, QDir::Files).isEmpty());

        // Closing: the verdict, the gathered products with their README, the report last.
        const QStringList texts = h.postedTexts();
        QVERIFY(texts.contains(u"🔍 Starting auto-verification..."_s));
        QVERIFY(!texts.filter(u"🔍 Verification result:\n✅ 通过：#1 Outline"_s).isEmpty());
        // The message about deliverables is expected just before the last one, and the last is the
        // report, which the session also stores as its final result.
        QVERIFY(texts.at(texts.size() - 2).startsWith(u"Deliverables gathered in:\n"_s + folder.filePath(u"deliverables"_s)));
        QVERIFY(texts.last().contains(u"Overall: 3/3 tasks completed."_s));
        QCOMPARE(h.vm->session()->finalResult, std::optional(texts.last()));
        QVERIFY(h.home.readFile(u".orvane/workspace-commander/"_s + collabId + u"/deliverables/README.md"_s).startsWith("# Deliverables"));
        // The gathered folder is named from the sub-task's id and title, with the space in the
        // title preserved.
        QVERIFY(QFileInfo::exists(folder.filePath(u"deliverables/task-2-Brew notes/result.md"_s)));
    }
};

QTEST_GUILESS_MAIN(tst_CollabTeamEndToEnd)
#include "tst_CollabTeamEndToEnd.moc"
