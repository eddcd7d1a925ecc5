/*
 * Runs CommanderAgent against a test home and checks the files it writes and the entry it adds to
 * orvane.json. Each test seeds a configuration, calls ensure() or registerInConfig(), and then
 * compares raw bytes where a file must stay untouched, or parsed JSON where it must have changed.
 * The configuration decides everything: if it cannot be read as an object, not even the workspace
 * is created. Once the commander is listed, further calls leave the configuration alone but still
 * restore the workspace files.
 */
#include "TestHome.h"

#include "Features/Collab/Commander/CommanderAgent.h"
#include "Platform/HomeDirectory.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString persona = u"# Commander\n\nOrchestrates."_s;

// A missing or malformed file gives an empty object, so a test then fails on a compared value
// instead of crashing.
QJsonObject readConfig(const TestHome &home)
{
    return QJsonDocument::fromJson(home.readFile(u".orvane/orvane.json"_s)).object();
}

// Any missing level on the way gives an empty array.
QJsonArray agentList(const TestHome &home)
{
    return readConfig(home).value(u"agents"_s).toObject().value(u"list"_s).toArray();
}

} // namespace

// The commander's one writer: its workspace files and its agents.list entry.
class tst_CommanderAgent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutAReadableConfigurationNothingIsWritten_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{ agents");
        QTest::newRow("an array") << QByteArray("[]");
    }

    void withoutAReadableConfigurationNothingIsWritten()
    {
        QFETCH(QByteArray, content);
        TestHome home;
        if (!content.isEmpty())
            home.writeFile(u".orvane/orvane.json"_s, content);
        CommanderAgent::ensure(persona);
        // The workspace must not appear either, so the configuration has to be checked before the
        // first folder is made.
        QVERIFY(!QFileInfo::exists(CommanderAgent::workspacePath()));
        // What could not be read is left byte for byte as it was, so the user can still repair it.
        if (!content.isEmpty())
            QCOMPARE(home.readFile(u".orvane/orvane.json"_s), content);
    }

    void addsTheAgentOnceAfterABackupAndKeepsEverythingElse()
    {
        TestHome home;
        // Holds an unrelated key, agent defaults, an entry with a numeric id and a normal agent,
        // each of which must survive the rewrite.
        const QByteArray original = R"({"zeta": {"keep": true}, "agents": {"defaults": {"timeoutSeconds": 60},
            "list": [{"id": 7}, {"id": "writer", "model": "acme/m1"}]}})";
        home.writeFile(u".orvane/orvane.json"_s, original);

        CommanderAgent::ensure(persona);
        // The backup holds the bytes from before the change, including their formatting.
        QCOMPARE(home.readFile(u".orvane/orvane.json.bak"_s), original);
        const QByteArray written = home.readFile(u".orvane/orvane.json"_s);
        QVERIFY(written.startsWith("{\n    \"agents\"")); // pretty-printed, sorted keys
        const QJsonObject config = readConfig(home);
        QCOMPARE(config.value(u"zeta"_s), QJsonValue(QJsonObject{{u"keep"_s, true}}));
        QCOMPARE(config.value(u"agents"_s).toObject().value(u"defaults"_s), QJsonValue(QJsonObject{{u"timeoutSeconds"_s, 60}}));
        const QJsonArray list = agentList(home);
        // The two existing entries keep their places and the commander is appended as the third.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0), QJsonValue(QJsonObject{{u"id"_s, 7}})); // an id that is no text takes no part
        const QJsonObject entry = list.at(2).toObject();
        QCOMPARE(entry.value(u"id"_s), QJsonValue(u"commander"_s));
        QCOMPARE(entry.value(u"name"_s), QJsonValue(u"commander"_s));
        QCOMPARE(entry.value(u"default"_s), QJsonValue(false));
        QCOMPARE(entry.value(u"identity"_s).toObject().value(u"name"_s), QJsonValue(u"Commander"_s));
        QCOMPARE(entry.value(u"agentDir"_s).toString(), home.filePath(u".orvane/agents/commander/agent"_s));
        QCOMPARE(entry.value(u"workspace"_s).toString(), home.filePath(u".orvane/workspace-commander"_s));
        // No model is written into the new entry.
        QVERIFY(!entry.contains(u"model"_s));
        QVERIFY(QFileInfo(CommanderAgent::agentFolderPath()).isDir());

        const QByteArray afterFirst = home.readFile(u".orvane/orvane.json"_s);
        // Removed so that a second backup would be noticed. Its absence after the next call,
        // together with the unchanged bytes, shows that the second ensure() wrote no
        // configuration.
        QVERIFY(QFile::remove(home.filePath(u".orvane/orvane.json.bak"_s)));
        CommanderAgent::ensure(persona);
        QCOMPARE(home.readFile(u".orvane/orvane.json"_s), afterFirst);
        QVERIFY(!QFileInfo::exists(home.filePath(u".orvane/orvane.json.bak"_s)));
    }

    void anExistingEntryStaysAsItIsWhileTheWorkspaceFilesAreRestored()
    {
        TestHome home;
        // The commander's name and model differ from what ensure() would write. The compact form
        // matters too: a rewrite would pretty-print it and break the byte comparison.
        const QByteArray original = R"({"agents": {"list": [{"id": "commander", "name": "Boss", "model": "acme/m2"}]}})";
        home.writeFile(u".orvane/orvane.json"_s, original);
        // Unlike the configuration entry, edits to these two files do not last: ensure() puts the
        // standard text back.
        home.writeFile(u".orvane/workspace-commander/IDENTITY.md"_s, "edited by the user");
        home.writeFile(u".orvane/workspace-commander/AGENTS.md"_s, "edited by the user");

        CommanderAgent::ensure(persona);
        QCOMPARE(home.readFile(u".orvane/orvane.json"_s), original);
        QCOMPARE(home.readFile(u".orvane/workspace-commander/SOUL.md"_s), persona.toUtf8());
        const QByteArray identity = home.readFile(u".orvane/workspace-commander/IDENTITY.md"_s);
        // The exact size pins the whole text together with the check of its start. Changing the
        // text means changing this number, and the same holds for the guide below.
        QCOMPARE(identity.size(), 128);
        QVERIFY(identity.startsWith("# IDENTITY.md - Who Am I?\n\n- **Name:** Commander\n"));
        const QByteArray guide = home.readFile(u".orvane/workspace-commander/AGENTS.md"_s);
        QCOMPARE(guide.size(), 2038);
        QVERIFY(guide.startsWith("# Commander AGENTS.md\n\n## Real-World Team Composition Examples\n\n"));
        QVERIFY(guide.endsWith("Main agent with role injection"));
    }

    void aConfigurationWithoutAListGetsMainFirst()
    {
        TestHome home;
        // There is no agents object at all, so both it and its list have to be created.
        home.writeFile(u".orvane/orvane.json"_s, R"({"gateway": {"port": 18789}})");
        QVERIFY(CommanderAgent::registerInConfig(HomeDirectory::orvaneFilePath(u"orvane.json"_s),
                                                 HomeDirectory::orvaneDirectory()));
        const QJsonArray list = agentList(home);
        QCOMPARE(list.size(), 2);
        // The commander's own entry has default set to false, so main is added ahead of it to give
        // the new list a default agent.
        QCOMPARE(list.at(0), QJsonValue(QJsonObject{{u"id"_s, u"main"_s}, {u"default"_s, true}}));
        QCOMPARE(list.at(1).toObject().value(u"id"_s), QJsonValue(u"commander"_s));
    }

    void anEmptyPersonaWritesNoSoul()
    {
        TestHome home;
        home.writeFile(u".orvane/orvane.json"_s, "{}");
        // Only SOUL.md depends on the persona; the identity file is still written.
        CommanderAgent::ensure(QString());
        QVERIFY(!QFileInfo::exists(home.filePath(u".orvane/workspace-commander/SOUL.md"_s)));
        QVERIFY(QFileInfo::exists(home.filePath(u".orvane/workspace-commander/IDENTITY.md"_s)));
    }

    void theShippedPersonaTeachesTheReplyForms()
    {
        const QString shipped = CommanderAgent::loadPersona();
        // These are the words and JSON keys the commander is told to answer with, some of them
        // required by the reply decoders, such as depends_on. The marker is passed as the failure
        // message, so a failing run names the missing one.
        for (const char *marker : {"[Check Intent]", "DIRECT", "COLLAB", "\"ready\"", "\"questions\"", "\"context\"",
                                   "\"summary\"", "\"tasks\"", "\"depends_on\"", "\"needs_recruit\"",
                                   "\"affected_files\"", "\"type\": \"action\"", "\"taskId\"", "\"message\""})
            QVERIFY2(shipped.contains(QLatin1String(marker)), marker);
    }
};

QTEST_GUILESS_MAIN(tst_CommanderAgent)
#include "tst_CommanderAgent.moc"
