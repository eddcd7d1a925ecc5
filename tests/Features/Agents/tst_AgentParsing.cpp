/*
 * Feeds fixed texts to the parsers for the CLI's agent and model lists and for IDENTITY.md, and
 * builds the main agent's record from files in a TestHome folder. The list parsers take optional
 * output, find the JSON behind any leading noise and return an empty list when it is missing or
 * misshapen. For the main agent the config entry, the workspace files and built-in defaults are
 * combined, and the tests fix which source wins. Many rows are about the line between a value that
 * is absent, empty or of the wrong type.
 */
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"

#include "TestHome.h"

#include <QTest>

// Reading the CLI's agent and model lists, IDENTITY.md lines and the main agent's entry.
class tst_AgentParsing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agentListFraming_data();
    void agentListFraming();
    void agentFieldsAndDefaults();
    void modelList_data();
    void modelList();
    void parseIdentity_data();
    void parseIdentity();
    void mainAgentWithoutConfig();
    void mainAgentFromItsEntry_data();
    void mainAgentFromItsEntry();
    void mainAgentNeedsItsWorkspace();
};

namespace {
// Spans several lines and opens with a bracket alone on its line, the form the noisy rows below
// rely on.
const QString twoAgents = QStringLiteral(R"([
  {"id": "main", "name": "main"},
  {"id": "writer", "name": "writer"}
])");

QStringList idsOf(const SubAgentInfoList &agents)
{
    QStringList ids;
    for (const SubAgentInfo &agent : agents)
        ids.append(agent.id);
    return ids;
}

// The text is pasted between the list's brackets as it is, so a row may pass several entries
// separated by commas.
QString entryConfig(const QString &mainEntry)
{
    return QStringLiteral(R"({"agents": {"list": [%1]}})").arg(mainEntry);
}
}

void tst_AgentParsing::agentListFraming_data()
{
    // Optional, to keep "the command gave nothing" apart from an output that merely holds no JSON.
    QTest::addColumn<std::optional<QString>>("output");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("no output") << std::optional<QString>() << QStringList();
    QTest::newRow("bare array") << std::optional<QString>(twoAgents) << QStringList{"main", "writer"};
    // The log line also starts with a bracket, so the parser cannot simply take the first one it
    // meets as the start of the array.
    QTest::newRow("warnings before the JSON")
        << std::optional<QString>("(node:12) Warning: something odd\n[plugins] loaded 3\n" + twoAgents) << QStringList{"main", "writer"};
    // The colour codes contain brackets too. The array starts at the line that holds only a
    // bracket, even with blanks around it.
    QTest::newRow("colour codes and a lone bracket line")
        << std::optional<QString>("\x1b[33mnote\x1b[0m\n  [  \n{\"id\": \"main\"}\n]") << QStringList{"main"};
    QTest::newRow("agents object") << std::optional<QString>(R"({"agents": [{"id": "a"}, {"id": "b"}]})") << QStringList{"a", "b"};
    // Noise is tolerated before the JSON but not after it: a single line behind the array loses
    // both agents.
    QTest::newRow("a line after the JSON") << std::optional<QString>(twoAgents + "\nWarning: done") << QStringList();
    QTest::newRow("no JSON at all") << std::optional<QString>("Error: gateway not running") << QStringList();
    // One element that is not an object spoils the whole array, including the good entry "a". The
    // next row is milder: objects without a text id are skipped one by one.
    QTest::newRow("array with a non-object") << std::optional<QString>(R"([{"id": "a"}, 3])") << QStringList();
    QTest::newRow("entries without a text id are skipped")
        << std::optional<QString>(R"([{"id": 4}, {"name": "x"}, {"id": "kept"}])") << QStringList{"kept"};
}

void tst_AgentParsing::agentListFraming()
{
    QFETCH(std::optional<QString>, output);
    QFETCH(QStringList, ids);
    QCOMPARE(idsOf(SubAgentsViewModel::parseAgentList(output)), ids);
}

// Three entries cover fields that are filled, of the wrong type and missing.
void tst_AgentParsing::agentFieldsAndDefaults()
{
    const SubAgentInfoList agents = SubAgentsViewModel::parseAgentList(QStringLiteral(R"([
        {"id": "writer", "name": "writer", "identityName": "", "identitySource": "config", "model": "quorvex/qwen",
         "isDefault": true, "workspace": "~/ws", "agentDir": "/a/d", "bindings": 3, "bindingDetails": ["tg → writer"]},
        {"id": "named", "name": "Named One", "bindings": [{"from": "a", "to": "b"}], "isDefault": "yes"},
        {"id": "bare", "bindings": 2.5, "bindingDetails": ["x", 1]}
    ])"));
    QCOMPARE(agents.size(), 3);

    const SubAgentInfo &writer = agents[0];
    QCOMPARE(writer.name, QString()); // an empty identity name stays empty
    QCOMPARE(writer.model, "quorvex/qwen");
    QVERIFY(writer.isDefault);
    QCOMPARE(writer.bindingsCount, 3);
    QCOMPARE(writer.bindingDetails, QStringList{"tg → writer"});
    QCOMPARE(writer.identitySource, "config");
    // The tilde is passed on as written and not expanded to the home folder.
    QCOMPARE(writer.workspace, "~/ws");
    QCOMPARE(writer.agentDir, "/a/d");
    QCOMPARE(writer.identityContent, QString());

    QCOMPARE(agents[1].name, "Named One");
    QCOMPARE(agents[1].bindingsCount, 0); // bindings as an array count as missing
    // The text "yes" is not a JSON boolean, so it does not make the agent the default.
    QVERIFY(!agents[1].isDefault);

    // Without any name the id takes its place.
    QCOMPARE(agents[2].name, "bare");
    // 2.5 is not a whole number and counts as missing; it is not rounded or cut to 2.
    QCOMPARE(agents[2].bindingsCount, 0);
    // One element that is not text empties the whole list: "x" is lost along with the 1.
    QCOMPARE(agents[2].bindingDetails, QStringList());
}

void tst_AgentParsing::modelList_data()
{
    QTest::addColumn<std::optional<QString>>("output");
    QTest::addColumn<QStringList>("rows"); // "id|name|tags|runtimeId"

    QTest::newRow("no output") << std::optional<QString>() << QStringList();
    // The entry without a key is skipped. The second model has no name and shows its key instead,
    // and its tags come out empty because one of them is a number.
    QTest::newRow("models object after a warning")
        << std::optional<QString>(QStringLiteral(R"(Config warnings: none
{"count": 3, "models": [
  {"key": "q/deep", "name": "Deep", "tags": ["default", "configured"]},
  {"name": "no key"},
  {"key": "q/plain", "tags": ["x", 2]}
]})"))
        << QStringList{"q/deep|Deep|default,configured|q/deep", "q/plain|q/plain||q/plain"};
    // Here the two parsers differ: parseAgentList takes a bare array, parseModelList wants the
    // models object around it.
    QTest::newRow("bare array is not accepted") << std::optional<QString>(R"([{"key": "q/deep"}])") << QStringList();
    QTest::newRow("models with a non-object") << std::optional<QString>(R"({"models": [{"key": "a"}, "b"]})") << QStringList();
}

void tst_AgentParsing::modelList()
{
    QFETCH(std::optional<QString>, output);
    QFETCH(QStringList, rows);
    QStringList actual;
    // Flattens a model into one string so that a mismatch is easy to read. Tags are joined by
    // commas and fields by bars, as in "q/deep|Deep|default,configured|q/deep".
    for (const ModelOption &model : SubAgentsViewModel::parseModelList(output))
        actual.append(QStringList{model.id, model.name, model.tags.join(','), model.runtimeId}.join('|'));
    QCOMPARE(actual, rows);
}

void tst_AgentParsing::parseIdentity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields"); // name, creature, vibe, division

    QTest::newRow("template") << QStringLiteral("# IDENTITY.md - Who Am I?\n\n- **Name:** Quill\n- **Creature:** owl\n- **Vibe:** calm\n- **Division:** Writing\n")
                              << QStringList{"Quill", "owl", "calm", "Writing"};
    QTest::newRow("single space") << QStringLiteral(" ") << QStringList{"", "", "", ""};
    QTest::newRow("indented, blanks around the value") << QStringLiteral("   - **Name:**    Ada \t") << QStringList{"Ada", "", "", ""};
    QTest::newRow("no blank after the marker") << QStringLiteral("- **Name:**Ada") << QStringList{"Ada", "", "", ""};
    QTest::newRow("empty value") << QStringLiteral("- **Vibe:**") << QStringList{"", "", "", ""};
    // The marker is matched exactly: case, hyphen bullet and bold signs all count, so none of
    // these three lines gives a name.
    QTest::newRow("other case, asterisk bullet, no hyphen")
        << QStringLiteral("- **name:** a\n* **Name:** b\n**Name:** c") << QStringList{"", "", "", ""};
    QTest::newRow("the last line of a kind wins") << QStringLiteral("- **Vibe:** first\n- **Vibe:** second") << QStringList{"", "", "second", ""};
    // Blanks and tabs around a value are trimmed, but the carriage return of a Windows line ending
    // stays part of it.
    QTest::newRow("carriage returns stay") << QStringLiteral("- **Name:** Ada\r\n- **Creature:** cat\r\n") << QStringList{"Ada\r", "cat\r", "", ""};
    // The marker is taken out wherever it occurs in the line. That leaves " A " and " B", which
    // after trimming make "A  B" with two spaces.
    QTest::newRow("marker repeated in the value") << QStringLiteral("- **Name:** A - **Name:** B") << QStringList{"A  B", "", "", ""};
}

void tst_AgentParsing::parseIdentity()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    const ParsedIdentity identity = PersonaViewModel::parseIdentity(text);
    QCOMPARE((QStringList{identity.name, identity.creature, identity.vibe, identity.division}), fields);
}

void tst_AgentParsing::mainAgentWithoutConfig()
{
    TestHome home;
    const QString workspace = home.filePath(".orvane/workspace");
    // With neither a config nor a workspace there is no main agent to show.
    QVERIFY(!SubAgentsViewModel::readMainAgentFromConfig(workspace));

    // A single workspace file is enough for a record, even without orvane.json; id, name and
    // default flag are then filled in by the reader.
    home.writeFile(".orvane/workspace/SOUL.md", "kind");
    std::optional<SubAgentInfo> main = SubAgentsViewModel::readMainAgentFromConfig(workspace);
    QVERIFY(main);
    QCOMPARE(main->id, "main");
    QCOMPARE(main->name, "main");
    QVERIFY(main->isDefault);
    QCOMPARE(main->model, QString());
    QCOMPARE(main->bindingsCount, 0);
    QCOMPARE(main->workspace, workspace);
    QCOMPARE(main->soulContent, "kind");
    // Content and original start out equal, so a record just read shows no difference between the
    // two.
    QCOMPARE(main->soulOriginal, "kind");

    // A name in IDENTITY.md replaces the fallback "main". The file is picked up by reading again;
    // the record from the earlier call is a separate value.
    home.writeFile(".orvane/workspace/IDENTITY.md", "- **Name:** Orvane\n- **Creature:** fox");
    main = SubAgentsViewModel::readMainAgentFromConfig(workspace);
    QCOMPARE(main->name, "Orvane");
    QCOMPARE(main->creature, "fox");
}

void tst_AgentParsing::mainAgentFromItsEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<QStringList>("bindings");

    // An empty identity name is passed over in favour of the entry's own name, yet an empty own
    // name is kept, as the next row shows, and does not fall back to the id.
    QTest::newRow("own name when the identity name is empty")
        << R"({"id": "main", "name": "Boss", "identity": {"name": ""}})" << "Boss" << true << QStringList();
    QTest::newRow("empty own name stays empty") << R"({"id": "main", "name": ""})" << "" << true << QStringList();
    // A missing isDefault counts as true in the other rows, but an explicit false is respected.
    QTest::newRow("identity name before the own name")
        << R"({"id": "main", "name": "Boss", "identity": {"name": "Chief"}, "isDefault": false})" << "Chief" << false << QStringList();
    // The binding without a "to" is dropped, which leaves one line. The details are not consulted
    // once the objects have given a result.
    QTest::newRow("binding objects win over details")
        << R"({"id": "main", "bindings": [{"from": "tg:1", "to": "main"}, {"from": "x"}], "bindingDetails": ["old"]})"
        << "main" << true << QStringList{"tg:1 → main"};
    // The number 2 is not used as the count: the details supply one line, and the count follows
    // them.
    QTest::newRow("details when bindings are not objects")
        << R"({"id": "main", "bindings": 2, "bindingDetails": ["a → b"]})" << "main" << true << QStringList{"a → b"};
    // The empty object is stepped over, and of the two entries with the id "main" the earlier one
    // is used.
    QTest::newRow("first non-empty entry with the id") << R"({}, {"id": "main", "name": "First"}, {"id": "main", "name": "Second"})"
                                                       << "First" << true << QStringList();
}

void tst_AgentParsing::mainAgentFromItsEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(bool, isDefault);
    QFETCH(QStringList, bindings);
    TestHome home;
    home.writeFile(".orvane/orvane.json", entryConfig(entry).toUtf8());
    // Makes the workspace exist without naming the agent, so the name under test can only come
    // from the config entry or the defaults.
    home.writeFile(".orvane/workspace/IDENTITY.md", "# IDENTITY.md\n");
    const std::optional<SubAgentInfo> main = SubAgentsViewModel::readMainAgentFromConfig(home.filePath(".orvane/workspace"));
    QVERIFY(main);
    QCOMPARE(main->name, name);
    QCOMPARE(main->isDefault, isDefault);
    QCOMPARE(main->bindingDetails, bindings);
    QCOMPARE(main->bindingsCount, bindings.size());
}

// The config entry alone is not enough: no workspace file has been written here, and the reader
// returns nothing despite a valid entry for "main".
void tst_AgentParsing::mainAgentNeedsItsWorkspace()
{
    TestHome home;
    home.writeFile(".orvane/orvane.json", entryConfig(R"({"id": "main", "model": "q/m"})").toUtf8());
    QVERIFY(!SubAgentsViewModel::readMainAgentFromConfig(home.filePath(".orvane/workspace")));
}

QTEST_GUILESS_MAIN(tst_AgentParsing)
#include "tst_AgentParsing.moc"
