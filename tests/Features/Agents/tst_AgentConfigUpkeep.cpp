/*
 * Loads the agent list against temporary home folders and checks what is left on disk and what the
 * view models offer. The load can add entries to .orvane/orvane.json, keep a .bak beside it and
 * fill workspaces, and it then updates the navigator's agents and the selection. Cases that go
 * through the dashboard write their first configuration before h.build and then call
 * loadAvailableAgents. The cases on paths, memory and descriptions call static functions with just
 * a TestHome.
 */
#include "DashboardHarness.h"

#include "Features/Agents/Core/AgentConfigUpkeep.h"
#include "Features/Agents/Core/AgentDirectory.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Shared/Models/AgentOption.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

class tst_AgentConfigUpkeep : public QObject
{
    Q_OBJECT

    static QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(); }

    // A file that is missing or does not parse gives an empty object, so the trouble surfaces in
    // the caller's comparisons.
    static QJsonObject readConfig(const TestHome &home)
    {
        return QJsonDocument::fromJson(home.readFile(".orvane/orvane.json")).object();
    }

    // An entry without an id yields an empty string and is not skipped, so the result is as long
    // as the list and shows gaps.
    static QStringList ids(const QJsonArray &list)
    {
        QStringList result;
        for (const QJsonValue &entry : list)
            result << entry.toObject().value("id").toString();
        return result;
    }

    static QStringList ids(const QList<AgentOption> &agents)
    {
        QStringList result;
        for (const AgentOption &agent : agents)
            result << agent.id;
        return result;
    }

private slots:
    void withoutAnAgentListMainStaysTheDefaultBeforeTheCommander()
    {
        DashboardHarness h;
        const QByteArray original = json({{"gateway", QJsonObject{{"port", 18789}}}});
        h.home.writeFile(".orvane/orvane.json", original);
        // The note lies in workspace-main although main works in workspace; the load is expected
        // to copy it across.
        h.home.writeFile(".orvane/workspace-main/memory/notes.md", "remember");
        h.build();

        h.vm().loadAvailableAgents();
        const QJsonObject config = readConfig(h.home);
        const QJsonArray list = config.value("agents").toObject().value("list").toArray();
        // main has to be written out along with the commander. In a list holding the commander
        // alone, the first entry would count as the default and main would move to workspace-main,
        // as the "default elsewhere" row shows.
        QCOMPARE(ids(list), (QStringList{"main", "commander"}));
        QCOMPARE(list.at(0).toObject().value("default"), QJsonValue(true));
        // A missing key would be undefined, which does not equal false, so the flag must really be
        // in the file.
        QCOMPARE(list.at(1).toObject().value("default"), QJsonValue(false));
        QCOMPARE(list.at(0).toObject().value("workspace").toString(), h.home.filePath(".orvane/workspace"));
        QCOMPARE(config.value("agents").toObject().value("defaults").toObject().value("timeoutSeconds"), QJsonValue(3600));
        // A key the upkeep has no business with comes through the rewrite unchanged.
        QCOMPARE(config.value("gateway"), QJsonValue(QJsonObject{{"port", 18789}}));
        QVERIFY(QFileInfo::exists(h.home.filePath(".orvane/orvane.json.bak")));
        QCOMPARE(h.home.readFile(".orvane/workspace-commander/IDENTITY.md").size(), 128);
        QCOMPARE(h.home.readFile(".orvane/workspace/memory/notes.md"), QByteArray("remember"));

        QCOMPARE(ids(h.nav().availableAgents()), (QStringList{"main", "commander"}));
        // The same folder main had before any list existed, so writing the list does not move it.
        QCOMPARE(AgentWorkspaceLocator::resolve("main"), h.home.filePath(".orvane/workspace"));
    }

    void anExistingListGetsTheCommanderAppendedAndKeepsEveryOtherKey()
    {
        DashboardHarness h;
        const QJsonObject writer{{"id", "writer"}, {"name", "Writer"}, {"model", "acme/gpt-5"}};
        h.home.writeFile(".orvane/orvane.json",
                         json({{"agents", QJsonObject{{"list", QJsonArray{writer, QJsonObject{{"id", "help-assistant"}}}},
                                                      {"defaults", QJsonObject{{"maxConcurrent", 8}}}}},
                               {"channels", QJsonObject{{"x", 1}}}}));
        h.build();

        h.vm().loadAvailableAgents();
        const QJsonObject config = readConfig(h.home);
        // Existing entries keep their order and the new one goes last. main is not added to a list
        // that already has entries.
        QCOMPARE(ids(config.value("agents").toObject().value("list").toArray()),
                 (QStringList{"writer", "help-assistant", "commander"}));
        QCOMPARE(config.value("channels"), QJsonValue(QJsonObject{{"x", 1}}));
        // What is offered differs from the file: main comes first although the file does not list
        // it, and help-assistant is left out.
        QCOMPARE(ids(h.nav().availableAgents()), (QStringList{"main", "writer", "commander"}));
        const AgentOption listed = h.nav().availableAgents().at(1);
        QCOMPARE(listed.name, QStringLiteral("Writer"));
        QCOMPARE(listed.model, QStringLiteral("acme/gpt-5"));
        // The entry names no division, so this value is filled in by the load.
        QCOMPARE(listed.division, QStringLiteral("Custom"));
        // The same load hands maxConcurrent from the file's defaults to the model settings.
        QCOMPARE(h.window.models->state()->maxConcurrentTasks(), 8);
    }

    void anUpToDateFileIsNotRewritten()
    {
        DashboardHarness h;
        h.home.writeFile(".orvane/orvane.json", json({{"gateway", QJsonObject{{"port", 18789}}}}));
        h.build();
        h.vm().loadAvailableAgents();
        const QByteArray upkept = h.home.readFile(".orvane/orvane.json");
        // The first load changed the file and left a backup. With that removed, a new backup would
        // give away a second rewrite even if it produced the same bytes.
        QVERIFY(QFile::remove(h.home.filePath(".orvane/orvane.json.bak")));

        h.vm().loadAvailableAgents();
        QCOMPARE(h.home.readFile(".orvane/orvane.json"), upkept);
        QVERIFY(!QFileInfo::exists(h.home.filePath(".orvane/orvane.json.bak")));
    }

    void aConfigurationOfTheWrongShapeIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("array") << QByteArray("[1, 2]");
        QTest::newRow("not json") << QByteArray("{ gateway");
        QTest::newRow("agents not an object") << QByteArray(R"({"agents": [1]})");
        // The defaults beside the bad list are well formed. Unchanged bytes therefore show that
        // nothing is written at all, not just that the list is spared.
        QTest::newRow("list of non-objects") << QByteArray(R"({"agents": {"list": ["main"], "defaults": {"timeoutSeconds": 0}}})");
    }

    void aConfigurationOfTheWrongShapeIsLeftAlone()
    {
        QFETCH(QByteArray, content);
        DashboardHarness h;
        h.home.writeFile(".orvane/orvane.json", content);
        h.build();

        h.vm().loadAvailableAgents();
        QCOMPARE(h.home.readFile(".orvane/orvane.json"), content);
        // The load still offers main, so there is an agent to pick even when the configuration
        // cannot be used.
        QCOMPARE(ids(h.nav().availableAgents()), QStringList{"main"});
    }

    void theSelectedAgentStaysWhileListed()
    {
        DashboardHarness h;
        h.home.writeFile(".orvane/orvane.json",
                         json({{"agents", QJsonObject{{"list", QJsonArray{QJsonObject{{"id", "main"}},
                                                                          QJsonObject{{"id", "writer"}}}}}}}));
        h.build();
        h.window.sessions->setSelectedAgentId("writer");
        h.vm().loadAvailableAgents();
        QCOMPARE(h.window.sessions->selectedAgentId(), QStringLiteral("writer"));

        // Now writer is gone from the file, so the selection can't stand and falls back to main.
        h.home.writeFile(".orvane/orvane.json", json({{"agents", QJsonObject{{"list", QJsonArray{QJsonObject{{"id", "main"}}}}}}}));
        h.vm().loadAvailableAgents();
        QCOMPARE(h.window.sessions->selectedAgentId(), QStringLiteral("main"));
    }

    // The rows cover the order of choice: an agent's own workspace first, then the folder under
    // defaults, then the built-in names. In the last two the default agent gets the plain folder
    // and any other agent one marked with its id.
    void resolveAgentWorkspace_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("expected"); // below the home folder

        QTest::newRow("no agents: main") << QByteArray("{}") << "main" << ".orvane/workspace";
        QTest::newRow("no agents: other") << QByteArray("{}") << "writer" << ".orvane/workspace-writer";
        // Two blanks count as no workspace, so writer falls back to the built-in name.
        QTest::newRow("blank own workspace")
            << QByteArray(R"({"agents": {"list": [{"id": "main"}, {"id": "writer", "workspace": "  "}]}})") << "writer"
            << ".orvane/workspace-writer";
        // writer comes first and no entry has a boolean default flag, so writer is the default and
        // gets the folder without a suffix.
        QTest::newRow("first entry is the default")
            << QByteArray(R"({"agents": {"list": [{"id": "writer", "default": "true"}, {"id": "main"}]}})") << "writer"
            << ".orvane/workspace";
        // The other side of that rule: main is not listed, writer is the default, and main gets a
        // suffixed folder like any other agent.
        QTest::newRow("default elsewhere") << QByteArray(R"({"agents": {"list": [{"id": "writer"}]}})") << "main"
                                           << ".orvane/workspace-main";
        QTest::newRow("defaults folder for the default")
            << QByteArray(R"({"agents": {"defaults": {"workspace": "~/agents"}}})") << "main" << "agents";
        // The default agent uses ~/agents itself; writer gets a subfolder named after its id.
        QTest::newRow("defaults folder for another")
            << QByteArray(R"({"agents": {"defaults": {"workspace": "~/agents"}}})") << "writer" << "agents/writer";
        // The blanks are trimmed before the tilde is expanded, so " ~/w " becomes the folder w
        // below home.
        QTest::newRow("own workspace with tilde")
            << QByteArray(R"({"agents": {"list": [{"id": "writer", "workspace": " ~/w "}]}})") << "writer" << "w";
    }

    void resolveAgentWorkspace()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, agent);
        QFETCH(QString, expected);
        // resolve is not told the home folder yet must answer with a path below this one, so the
        // home has to exist before the call.
        TestHome home;
        QCOMPARE(AgentWorkspaceLocator::resolve(agent, QJsonDocument::fromJson(config).object()),
                 home.filePath(expected));
    }

    void effectiveWorkspaceFollowsTheMarkerOnlyWhenTheFolderItselfLacksIt()
    {
        TestHome home;
        // Only the nested writer folder has the state file at first, so it is chosen. Once the
        // outer folder has one too, the outer folder wins.
        home.writeFile(".orvane/workspace-writer/writer/orvane-workspace-state.json", "{}");
        QCOMPARE(AgentWorkspaceLocator::effective("writer", {}), home.filePath(".orvane/workspace-writer/writer"));
        home.writeFile(".orvane/workspace-writer/orvane-workspace-state.json", "{}");
        QCOMPARE(AgentWorkspaceLocator::effective("writer", {}), home.filePath(".orvane/workspace-writer"));
    }

    void strandedMemoryIsCopiedWithoutReplacingAnything()
    {
        TestHome home;
        // Each file stands for one rule: MEMORY.md has no counterpart and is copied, notes.md has
        // one that must survive, Plan.MD shows that the extension's case does not matter, and
        // image.png is no Markdown and stays behind.
        home.writeFile(".orvane/workspace-main/MEMORY.md", "old memory");
        home.writeFile(".orvane/workspace-main/memory/notes.md", "notes");
        home.writeFile(".orvane/workspace-main/memory/Plan.MD", "plan");
        home.writeFile(".orvane/workspace-main/memory/image.png", "png");
        home.writeFile(".orvane/workspace/memory/notes.md", "live notes");

        AgentConfigUpkeep::migrateStrandedMemoryIfNeeded("main", home.filePath(".orvane/workspace"),
                                                          home.filePath(".orvane"));
        QCOMPARE(home.readFile(".orvane/workspace/MEMORY.md"), QByteArray("old memory"));
        QCOMPARE(home.readFile(".orvane/workspace/memory/notes.md"), QByteArray("live notes"));
        QCOMPARE(home.readFile(".orvane/workspace/memory/Plan.MD"), QByteArray("plan"));
        QVERIFY(!QFileInfo::exists(home.filePath(".orvane/workspace/memory/image.png")));
        // The source is still there: files are copied, not moved.
        QVERIFY(QFileInfo::exists(home.filePath(".orvane/workspace-main/memory/notes.md")));
    }

    void descriptionsFromTheWorkspaceFiles()
    {
        TestHome home;
        const QString workspace = home.filePath("ws");
        // The text under "You Are" ends at the next heading, so the rules do not leak into the
        // description. The text under "When to Use" in AGENTS.md is handled alike and gets the
        // prefix "When: ".
        home.writeFile("ws/SOUL.md", "# Soul\n## You Are\nA careful editor.\n## Rules\nNone.");
        home.writeFile("ws/AGENTS.md", "## When to Use\nLong texts\n## Other\n");
        // The identity text counts from below the --- line. Here it starts with an underscore, the
        // mark of an unfilled template, so only the two workspace files contribute.
        QCOMPARE(AgentDirectory::extractAgentDescription(workspace, "# Id\n---\n_Fill this in"),
                 QStringLiteral("A careful editor. | When: Long texts"));
        // The placeholder a new agent's IDENTITY.md starts with.
        QCOMPARE(AgentDirectory::extractAgentDescription(workspace, "# Id\n---\n\n_Describe this agent's identity here._"),
                 QStringLiteral("A careful editor. | When: Long texts"));
        // Real identity text comes first, and the parts are joined with a bar.
        QCOMPARE(AgentDirectory::extractAgentDescription(workspace, "# Id\n---\nWrites well."),
                 QStringLiteral("Writes well. | A careful editor. | When: Long texts"));

        // The limit is 300 characters. Exactly 300 stay as they are, while 302 are cut to 300 and
        // gain three dots. The folder "none" does not exist, so the identity text is the only
        // part.
        const QString exact(300, u'x');
        QCOMPARE(AgentDirectory::extractAgentDescription(home.filePath("none"), "\n---\n" + exact), exact);
        QCOMPARE(AgentDirectory::extractAgentDescription(home.filePath("none"), "\n---\n" + exact + "yz"),
                 exact + "...");
    }
};

QTEST_MAIN(tst_AgentConfigUpkeep)
#include "tst_AgentConfigUpkeep.moc"
