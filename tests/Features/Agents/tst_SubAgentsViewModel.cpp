/*
 * Runs SubAgentsViewModel against an OrvaneService whose shell runner is a coroutine handing out
 * canned replies, while agent workspaces and orvane.json are real files under a per-test home
 * folder. A test writes files and scripts replies, waits for the model's task with QCoro::waitFor,
 * then checks the published agent list, the recorded command lines and what is on disk. Rules and
 * recorded lines start empty for each test, because init() builds a new shell, service and model.
 * Replies are matched by text, so a test depends on the wording of the commands as well as on
 * their results.
 */
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Platform/ShellQuote.h"
#include "QuotedHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <QCoro/QCoroTimer>

#include <memory>

namespace {
// Answers every line the service runs with the reply of the first rule whose
// text the line contains, after an optional delay; records the lines.
struct ScriptedShell
{
    struct Rule
    {
        QString contains;
        ShellResult result;
        int delayMs = 0;
    };
    QList<Rule> rules;
    // Kept in call order, so after a clear() the first entry is the command the next action began
    // with.
    QStringList lines;

    void on(const QString &contains, const QString &output, int exitStatus = 0, int delayMs = 0)
    {
        // A new rule goes to the front and the lookup stops at the first match, so a later call
        // with the same text overrides the earlier one. Tests use this to change the answer
        // halfway through.
        rules.prepend({contains, ShellResult{output, exitStatus, false}, delayMs});
    }
    qsizetype count(const QString &contains) const
    {
        return std::count_if(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(contains); });
    }
};

QString listOf(const QStringList &ids)
{
    QStringList entries;
    // The id is pasted into the JSON unescaped, so it must not contain a double quote or a
    // backslash; an apostrophe is fine. The empty workspace matters to saving, which needs one in
    // the record.
    for (const QString &id : ids)
        entries.append(QStringLiteral(R"({"id": "%1", "workspace": ""})").arg(id));
    return '[' + entries.join(',') + ']';
}

QStringList idsOf(const SubAgentInfoList &agents)
{
    QStringList ids;
    for (const SubAgentInfo &agent : agents)
        ids.append(agent.id);
    return ids;
}
}

// The sub-agent manager against a scripted shell.
class tst_SubAgentsViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadListsMainFirstAndHidesInternalAgents();
    void olderLoadNeverPublishesOverANewerOne();
    void createRefusesBeforeRunningAnything_data();
    void createRefusesBeforeRunningAnything();
    void createQuotesEveryValueAndWritesTheWorkspace();
    void failedAddWritesNothing();
    void deleteReportsTheCoreRefusal();
    void savesAndBindingsWorkOnTheListedRecord();
    void failedSaveStaysDirty();
    void modelChangesOnlyWhenTheConfigTookIt();

private:
    // Matches the path that the resolver in init() builds for any agent other than main.
    QString workspaceOf(const QString &agentId) const { return m_home->filePath(".orvane/workspace-" + agentId); }

    // Members are destroyed in reverse order, so even without cleanup() the model goes before the
    // service, whose raw pointer it was given.
    std::unique_ptr<QuotedHome> m_home;
    std::shared_ptr<ScriptedShell> m_shell;
    std::unique_ptr<OrvaneService> m_service;
    std::unique_ptr<SubAgentsViewModel> m_model;
};

void tst_SubAgentsViewModel::init()
{
    m_home = std::make_unique<QuotedHome>();
    QVERIFY(m_home->isValid());
    m_shell = std::make_shared<ScriptedShell>();
    m_service = std::make_unique<OrvaneService>(nullptr);
    // Recorded lines start with this path in quotes, which is why the expected commands begin with
    // '/cli/orvane'.
    m_service->setResolvedOrvanePath(QStringLiteral("/cli/orvane"));
    // The runner shares ownership of the shell, so the shell stays valid for as long as the
    // service can call it.
    m_service->setShellRunner([shell = m_shell](const QString &line, double) -> QCoro::Task<ShellResult> {
        shell->lines.append(line);
        const auto rule = std::find_if(shell->rules.begin(), shell->rules.end(),
                                       [&](const ScriptedShell::Rule &r) { return line.contains(r.contains); });
        // An unscripted command succeeds with empty output, so a test need not script commands it
        // doesn't care about.
        if (rule == shell->rules.end())
            co_return ShellResult{QString(), 0, false};
        // Copied because the test may prepend rules while this coroutine sleeps, which would
        // invalidate the iterator. It also fixes the reply at the moment the command starts, not
        // when the delay ends.
        const ScriptedShell::Rule reply = *rule;
        if (reply.delayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(reply.delayMs));
        co_return reply.result;
    });
    const auto resolve = [home = m_home->path()](const QString &id) {
        return home + (id == "main" ? QStringLiteral("/.orvane/workspace") : "/.orvane/workspace-" + id);
    };
    m_model = std::make_unique<SubAgentsViewModel>(m_service.get(), resolve, QSet<QString>{"help-assistant"});
}

void tst_SubAgentsViewModel::cleanup()
{
    // The model goes first because it works through the service's raw pointer.
    m_model.reset();
    m_service.reset();
    m_home.reset();
}

void tst_SubAgentsViewModel::loadListsMainFirstAndHidesInternalAgents()
{
    m_home->writeFile(".orvane/workspace/IDENTITY.md", "- **Name:** Orvane");
    m_home->writeFile(".orvane/workspace-writer/IDENTITY.md", "- **Name:** Ignored\n- **Creature:** owl");
    // Spelling out the command's tail pins its flags: a differently built line would match no rule
    // and get an empty reply. The reply leaves out main, which must still be listed first, and
    // includes help-assistant, which init() declared internal.
    m_shell->on("agents list --json --bindings 2>&1",
                QStringLiteral(R"([{"id": "help-assistant"}, {"id": "writer", "name": "writer", "workspace": "%1"}])")
                    .arg(workspaceOf("writer")));
    QCoro::waitFor(m_model->loadAgents());
    QCOMPARE(idsOf(m_model->agents()), (QStringList{"main", "writer"}));
    QCOMPARE(m_model->agents()[0].name, "Orvane");
    const SubAgentInfo &writer = m_model->agents()[1];
    QCOMPARE(writer.name, "writer"); // the record's name is not taken from IDENTITY.md
    QCOMPARE(writer.creature, "owl");
    // A freshly loaded record has equal content and original text, which is what makes it count as
    // unedited.
    QCOMPARE(writer.identityOriginal, writer.identityContent);
    QVERIFY(!m_model->isLoading());
}

void tst_SubAgentsViewModel::olderLoadNeverPublishesOverANewerOne()
{
    m_shell->on("agents list", listOf({"main"}), 0, 200);
    // A QCoro task runs at once up to its first suspension, so this load has already taken the 200
    // ms reply when the next rule is added. The second load takes the 10 ms reply and finishes
    // first.
    auto older = m_model->loadAgents();
    m_shell->on("agents list", listOf({"main", "fresh"}), 0, 10);
    QCoro::waitFor(m_model->loadAgents());
    QCOMPARE(idsOf(m_model->agents()), (QStringList{"main", "fresh"}));
    // Waits for the slow load to end, so that its outdated list has had its chance to replace the
    // newer one.
    QCoro::waitFor(std::move(older));
    QCOMPARE(idsOf(m_model->agents()), (QStringList{"main", "fresh"}));
    QVERIFY(!m_model->isLoading());
}

void tst_SubAgentsViewModel::createRefusesBeforeRunningAnything_data()
{
    QTest::addColumn<QString>("agentId");
    QTest::newRow("main") << "main";
    QTest::newRow("internal agent") << "help-assistant";
    QTest::newRow("already listed") << "writer";
    // Joined to the workspace prefix, this id would put a path separator and a parent step into
    // the folder name.
    QTest::newRow("leads out of the folder") << "../escape";
}

void tst_SubAgentsViewModel::createRefusesBeforeRunningAnything()
{
    QFETCH(QString, agentId);
    m_shell->on("agents list", listOf({"main", "writer"}));
    QCoro::waitFor(m_model->loadAgents());
    // Drops the command of the load above, so that an empty list afterwards proves the refusal
    // came before any shell call.
    m_shell->lines.clear();

    QVERIFY(!QCoro::waitFor(m_model->createAgent(agentId, "Name", "", "")));
    QVERIFY(!m_model->lastActionError().isEmpty());
    QVERIFY(!m_model->isPerformingAction());
    QCOMPARE(m_shell->lines, QStringList());
    QVERIFY(!QFileInfo::exists(workspaceOf(agentId) + "/IDENTITY.md"));

    // A refused create must leave the expanded row alone, whereas a successful one expands the new
    // agent.
    m_model->toggleExpand("x");
    QVERIFY(!QCoro::waitFor(m_model->createAgent("", "Name", "", "")));
    QCOMPARE(m_model->expandedAgent(), "x");
    QCOMPARE(m_shell->lines, QStringList());
}

void tst_SubAgentsViewModel::createQuotesEveryValueAndWritesTheWorkspace()
{
    // The scripted add changes no files, so the entry that the real command would have made is put
    // here in advance for the identity to be patched into.
    m_home->writeFile(".orvane/orvane.json", R"({"agents": {"list": [{"id": "main"}, {"id": "it's"}]}})");
    // A file that exists before the create must survive it, while the missing ones are filled in
    // from templates.
    m_home->writeFile(".orvane/workspace-it's/SOUL.md", "my own soul");
    m_shell->on("agents add", R"({"id": "it's"})");
    m_shell->on("agents list", listOf({"main", "it's"}));

    QVERIFY(QCoro::waitFor(m_model->createAgent("it's", "", "q/it's", "Writing")));

    const QString home = m_home->path();
    // The add must come before the reload. The apostrophe in the id runs through both paths and
    // the model name, so a value passed on unquoted would change this line.
    QCOMPARE(m_shell->lines.first(),
             "'/cli/orvane' agents add " + shellQuote("it's") + " --workspace " + shellQuote(home + "/.orvane/workspace-it's/")
                 + " --agent-dir " + shellQuote(home + "/.orvane/agents/it's/agent/") + " --model " + shellQuote("q/it's")
                 + " --non-interactive --json 2>&1");
    QCOMPARE(m_model->expandedAgent(), "it's");
    QVERIFY(m_model->lastActionError().isEmpty());
    QVERIFY(!m_model->isPerformingAction());
    // The message stays after the action ends, so isPerformingAction() is what tells whether
    // something is running.
    QCOMPARE(m_model->actionMessage(), "Creating agent...");

    const QString workspace = workspaceOf("it's");
    // The name was passed empty, so the id stands in for it.
    QCOMPARE(PersonaViewModel::parseIdentity(QString::fromUtf8(m_home->readFile(".orvane/workspace-it's/IDENTITY.md"))),
             (ParsedIdentity{"it's", "", "", "Writing"}));
    QCOMPARE(m_home->readFile(".orvane/workspace-it's/SOUL.md"), "my own soul");
    QVERIFY(m_home->readFile(".orvane/workspace-it's/MEMORY.md").endsWith("_Long-term memory for this agent._\n"));
    QVERIFY(m_home->readFile(".orvane/workspace-it's/AGENTS.md").contains("`outputs/`"));
    QVERIFY(QFileInfo(workspace + "/outputs").isDir());
    // The raw string covers two lines, and its 20 spaces are five levels of four-space JSON
    // indentation, so the layout has to match exactly.
    const QByteArray identityEntry = R"("identity": {
                    "name": "it's")";
    QVERIFY(m_home->readFile(".orvane/orvane.json").contains(identityEntry));

    m_shell->lines.clear();
    // The add rule still answers with success, but the scripted list holds main and it's, so
    // success of the command alone is not enough. The empty model also has to leave out the flag.
    QVERIFY(QCoro::waitFor(m_model->createAgent("plain", "Plain", "", "")) == false); // not listed after the reload
    QVERIFY(!m_shell->lines.first().contains("--model"));
    QCOMPARE(m_model->lastActionError(), "Failed to create agent plain: agent not listed after reload");
}

void tst_SubAgentsViewModel::failedAddWritesNothing()
{
    // The list is not loaded here, so the model cannot know that hidden exists and the refusal has
    // to come from the command.
    const QByteArray config = R"({"agents": {"list": [{"id": "main"}, {"id": "hidden", "identity": {"name": "Kept"}}]}})";
    m_home->writeFile(".orvane/orvane.json", config);
    m_home->writeFile(".orvane/workspace-hidden/IDENTITY.md", "- **Name:** Kept");
    m_shell->on("agents add", "Error: agent \"hidden\" already exists\n", 1);

    QVERIFY(!QCoro::waitFor(m_model->createAgent("hidden", "Renamed", "", "")));
    QCOMPARE(m_model->lastActionError(), "Failed to create agent hidden: Error: agent \"hidden\" already exists");
    QVERIFY(!m_model->isPerformingAction());
    // Compared byte for byte, so even rewriting the same JSON with other spacing would fail.
    QCOMPARE(m_home->readFile(".orvane/orvane.json"), config);
    QCOMPARE(m_home->readFile(".orvane/workspace-hidden/IDENTITY.md"), "- **Name:** Kept");
    QVERIFY(!QFileInfo::exists(workspaceOf("hidden") + "/SOUL.md"));
    QVERIFY(!QFileInfo::exists(workspaceOf("hidden") + "/outputs"));
    // A failed add ends the action without a reload.
    QCOMPARE(m_shell->count("agents list"), 0);
}

void tst_SubAgentsViewModel::deleteReportsTheCoreRefusal()
{
    m_shell->on("agents list", listOf({"main", "writer"}));
    // The blank line and spaces around the text check that the output is trimmed before it goes
    // into the error.
    m_shell->on("agents delete", "\n  Error: cannot delete the default agent \"writer\"  \n", 1);
    QCoro::waitFor(m_model->loadAgents());
    m_model->toggleExpand("writer");

    QVERIFY(!QCoro::waitFor(m_model->deleteAgent("writer")));
    QCOMPARE(m_model->lastActionError(), "Failed to remove agent writer: Error: cannot delete the default agent \"writer\"");
    // The row is collapsed even though the agent was not removed.
    QCOMPARE(m_model->expandedAgent(), QString());
    QVERIFY(m_shell->lines.contains("'/cli/orvane' agents delete 'writer' --force --json 2>&1"));

    // Overrides the failing rule: the command now succeeds while the list still names writer, so
    // the reload decides the outcome.
    m_shell->on("agents delete", "");
    QVERIFY(!QCoro::waitFor(m_model->deleteAgent("writer")));
    QCOMPARE(m_model->lastActionError(), "Failed to remove agent writer: agent still exists after reload");

    m_shell->on("agents list", listOf({"main"}));
    QVERIFY(QCoro::waitFor(m_model->deleteAgent("writer")));
    QCOMPARE(m_model->lastActionError(), QString());
}

void tst_SubAgentsViewModel::savesAndBindingsWorkOnTheListedRecord()
{
    m_home->writeFile(".orvane/workspace-writer/USER.md", "likes tea");
    m_shell->on("agents list", QStringLiteral(R"([{"id": "main", "workspace": ""}, {"id": "writer", "workspace": "%1"}])")
                                   .arg(workspaceOf("writer")));
    QCoro::waitFor(m_model->loadAgents());

    const TextBinding soul = m_model->binding("writer", PersonaViewModel::FileType::Soul);
    const TextBinding user = m_model->bindingByName("writer", "USER.md");
    QCOMPARE(user.get(), "likes tea");
    // USER.md is reached by its name; asking by type gives an empty string although the file has
    // text.
    QCOMPARE(m_model->binding("writer", PersonaViewModel::FileType::User).get(), QString());
    QCOMPARE(m_model->bindingByName("writer", "SOUL.md").get(), QString());

    soul.set("bold");
    QCoro::waitFor(m_model->loadAgents()); // a reload drops unsaved edits, the binding follows the new record
    QCOMPARE(soul.get(), QString());
    // Set again because the reload replaced the record. The same binding object must now reach the
    // new record, or the save below would write nothing of it.
    soul.set("bold");
    user.set("likes coffee");
    QVERIFY(m_model->save("writer", PersonaViewModel::FileType::Soul));
    QVERIFY(m_model->saveByName("writer", "USER.md"));
    QCOMPARE(m_home->readFile(".orvane/workspace-writer/SOUL.md"), "bold");
    QCOMPARE(m_home->readFile(".orvane/workspace-writer/USER.md"), "likes coffee");
    const SubAgentInfo &writer = m_model->agents()[1];
    QCOMPARE(writer.soulOriginal, "bold");
    QCOMPARE(writer.userOriginal, "likes coffee");

    QVERIFY(!m_model->saveByName("writer", "NOTES.md"));
    // The edit is accepted in memory, but the record's workspace is empty, so the save fails and
    // the original text stays as it was.
    m_model->binding("main", PersonaViewModel::FileType::Memory).set("lost");
    QVERIFY(!m_model->save("main", PersonaViewModel::FileType::Memory)); // no workspace: nothing written
    QCOMPARE(m_model->agents()[0].memoryOriginal, QString());
}

void tst_SubAgentsViewModel::failedSaveStaysDirty()
{
    m_shell->on("agents list", QStringLiteral(R"([{"id": "writer", "workspace": "%1"}])").arg(workspaceOf("writer")));
    // A folder in the file's place makes opening it for writing fail whatever the user's
    // permissions are. mkpath also creates the workspace around it.
    QDir().mkpath(workspaceOf("writer") + "/TOOLS.md");
    QCoro::waitFor(m_model->loadAgents());

    m_model->bindingByName("writer", "TOOLS.md").set("new tools");
    QVERIFY(!m_model->saveByName("writer", "TOOLS.md"));
    const SubAgentInfo &writer = m_model->agents()[0];
    QCOMPARE(writer.toolsContent, "new tools");
    // Content and original still differ, so the edit is kept and can be saved again.
    QCOMPARE(writer.toolsOriginal, QString());
}

void tst_SubAgentsViewModel::modelChangesOnlyWhenTheConfigTookIt()
{
    m_shell->on("agents list", listOf({"main", "writer"}));
    QCoro::waitFor(m_model->loadAgents());

    m_home->writeFile(".orvane/orvane.json", "{ not json");
    // Has to be set before the call. Qt Test also fails the test if the warning does not appear,
    // so this checks the log line too.
    QTest::ignoreMessage(QtWarningMsg, "[SubAgents] patchAgentModel: failed to read config");
    QVERIFY(!m_model->updateModel("writer", "q/m"));
    QCOMPARE(m_model->agents()[1].model, QString());
    QVERIFY(m_model->lastActionError().startsWith("Failed to change the model of writer"));

    // A valid object without any agents section is enough for the change to be accepted.
    m_home->writeFile(".orvane/orvane.json", "{}");
    QVERIFY(m_model->updateModel("writer", "q/m"));
    QCOMPARE(m_model->agents()[1].model, "q/m");
}

// Provides a QCoreApplication without a GUI, whose event loop drives the delays and waitFor(). The
// moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_SubAgentsViewModel)
#include "tst_SubAgentsViewModel.moc"
