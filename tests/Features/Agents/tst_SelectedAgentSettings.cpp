/*
 * Follows the selected agent's settings from the navigation choice to the files and configuration
 * behind them. load() builds a record from the agent's config entry and its workspace files;
 * bindings edit texts in that record, and the save calls write them back. Some files are reached
 * by type and others by name, and the two routes are checked separately. Failed saves and model
 * changes must leave the record at its last saved state and show an error in the dashboard. Tests
 * select through the navigation first and then load, because load() works on whichever agent is
 * selected there.
 */
#include "../Dashboard/DashboardHarness.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Agents/Core/SelectedAgentSettings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

// The selected agent's record, files and model as its settings edit them.
class tst_SelectedAgentSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsTheSelectedAgentOrKeepsThePreviousRecord();
    void mainLoadsWithoutAConfiguration();
    void optionalFilesAreServedByName();
    void savedFileIsCleanAndReloadsTheAgentList();
    void failedSaveStaysDirtyAndIsShown();
    void modelChangesFollowTheConfiguration();

private:
    // Reads the configuration from disk again on each call, so it shows what was really written.
    // An unknown id gives an empty object.
    static QJsonObject entryOf(const TestHome &home, const QString &id)
    {
        const QJsonArray list = QJsonDocument::fromJson(home.readFile(".orvane/orvane.json")).object().value("agents").toObject().value("list").toArray();
        for (const QJsonValue &entry : list) {
            if (entry.toObject().value("id").toString() == id)
                return entry.toObject();
        }
        return {};
    }
    // Setting the id alone is not relied on to fill the record; the explicit load() makes the
    // result available at once.
    static void select(DashboardHarness &h, const QString &agentId)
    {
        h.nav().setSelectedAgentId(agentId);
        h.window.selectedAgent->load();
    }
    static const QByteArray writerConfig;
};

// The entries carry traps: main's "default" and "isDefault" disagree, writer has empty names, its
// second binding lacks a "to", and it has a bindingDetails list that must not be used.
const QByteArray tst_SelectedAgentSettings::writerConfig = R"({"agents": {"list": [
    {"id": "main", "default": true, "isDefault": false},
    {"id": "writer", "workspace": "~/writer-space", "model": "q/m", "name": "", "identity": {"name": ""},
     "agentDir": "/state/writer", "identitySource": "config",
     "bindings": [{"from": "tg:1", "to": "writer"}, {"from": "tg:2"}], "bindingDetails": ["ignored"]}
]}})";

void tst_SelectedAgentSettings::loadsTheSelectedAgentOrKeepsThePreviousRecord()
{
    DashboardHarness h;
    // Config and workspace files are in place before build(), so the dashboard starts with them.
    h.home.writeFile(".orvane/orvane.json", writerConfig);
    h.home.writeFile("writer-space/IDENTITY.md", "- **Creature:** owl");
    h.home.writeFile("writer-space/TOOLS.md", "shell");
    h.build();

    select(h, "writer");
    QVERIFY(h.window.selectedAgent->detail());
    // A copy is taken because selecting main below replaces the record.
    const SubAgentInfo writer = *h.window.selectedAgent->detail();
    QCOMPARE(writer.id, "writer");
    QCOMPARE(writer.name, QString()); // empty names stay empty, never the id
    // The creature comes from IDENTITY.md, while the model and the folders come from the config
    // entry.
    QCOMPARE(writer.creature, "owl");
    QCOMPARE(writer.model, "q/m");
    QVERIFY(!writer.isDefault);
    // Details are built from the bindings themselves: "tg:1" and "writer" give one line, the
    // binding without a "to" is dropped, and so the count is 1, not 2.
    QCOMPARE(writer.bindingDetails, QStringList{"tg:1 → writer"});
    QCOMPARE(writer.bindingsCount, 1);
    QCOMPARE(writer.agentDir, "/state/writer");
    QCOMPARE(writer.identitySource, "config");
    // The configured "~/writer-space" is expanded against the test's home.
    QCOMPARE(writer.workspace, h.home.filePath("writer-space"));
    QCOMPARE(writer.toolsContent, "shell");
    QCOMPARE(writer.toolsOriginal, "shell");

    select(h, "main");
    // For main, "isDefault": false wins over "default": true.
    QVERIFY(!h.window.selectedAgent->detail()->isDefault); // its entry says so

    // This edit is a marker: if loading the unknown agent rebuilt main's record, the text would be
    // lost.
    h.window.selectedAgent->binding(PersonaViewModel::FileType::Soul).set("unsaved");
    h.nav().setSelectedAgentId("ghost");
    // The expected message has to be registered before the call that logs it; Qt Test also fails
    // the test if it never arrives.
    QTest::ignoreMessage(QtInfoMsg, "[AgentSettings] loadSelectedAgentDetail: agent ghost not found in agents.list");
    h.window.selectedAgent->load();
    QCOMPARE(h.window.selectedAgent->detail()->id, "main");
    QCOMPARE(h.window.selectedAgent->detail()->soulContent, "unsaved");
}

void tst_SelectedAgentSettings::mainLoadsWithoutAConfiguration()
{
    DashboardHarness h;
    h.build();
    // With the configuration gone, main still gets a record: its id serves as the name and it
    // counts as the default. Writer above, which has an entry, keeps its empty name.
    QDir().remove(h.home.filePath(".orvane/orvane.json"));
    select(h, "main");
    const SubAgentInfo main = *h.window.selectedAgent->detail();
    QCOMPARE(main.id, "main");
    QCOMPARE(main.name, "main");
    QVERIFY(main.isDefault);
    QCOMPARE(main.model, QString());
    QCOMPARE(main.workspace, AgentWorkspaceLocator::resolve("main"));

    h.home.writeFile(".orvane/workspace/IDENTITY.md", "- **Name:** Orvane");
    // The name is read from IDENTITY.md on each load and then replaces the id.
    h.window.selectedAgent->load();
    QCOMPARE(h.window.selectedAgent->detail()->name, "Orvane");
}

void tst_SelectedAgentSettings::optionalFilesAreServedByName()
{
    DashboardHarness h;
    h.home.writeFile(".orvane/workspace/USER.md", "likes tea");
    h.home.writeFile(".orvane/workspace/SOUL.md", "calm");
    h.build();
    QVERIFY(!h.window.selectedAgent->hasPersonaFile("USER.md")); // no record yet
    select(h, "main");

    // The binding is a getter and setter pair over the record, so setting it below changes what
    // the by-name queries report.
    const TextBinding user = h.window.selectedAgent->bindingByName("USER.md");
    QCOMPARE(user.get(), "likes tea");
    QVERIFY(h.window.selectedAgent->hasPersonaFile("USER.md"));
    user.set("");
    // A file counts as present while either its current or its saved text is non-empty. Here
    // "likes tea" is still the saved text; after the save both are empty and the file is no longer
    // offered.
    QVERIFY(h.window.selectedAgent->hasPersonaFile("USER.md")); // the saved text is still there
    QVERIFY(h.window.selectedAgent->isFileDirtyByName("USER.md"));
    QVERIFY(h.window.selectedAgent->saveFileByName("USER.md"));
    QVERIFY(!h.window.selectedAgent->hasPersonaFile("USER.md"));
    QCOMPARE(h.home.readFile(".orvane/workspace/USER.md"), QByteArray());

    // The soul text is now edited, yet the by-name route must not see it: SOUL.md reads as empty
    // and clean there, and saving it by name is refused, so "calm" stays on disk.
    h.window.selectedAgent->binding(PersonaViewModel::FileType::Soul).set("bold");
    QVERIFY(!h.window.selectedAgent->hasPersonaFile("IDENTITY.md"));
    QVERIFY(!h.window.selectedAgent->isFileDirtyByName("SOUL.md"));
    QCOMPARE(h.window.selectedAgent->bindingByName("SOUL.md").get(), QString());
    QCOMPARE(h.window.selectedAgent->binding(PersonaViewModel::FileType::User).get(), QString());
    QVERIFY(!h.window.selectedAgent->saveFileByName("IDENTITY.md"));
    QVERIFY(!h.window.selectedAgent->saveFileByName("SOUL.md"));
    QCOMPARE(h.home.readFile(".orvane/workspace/SOUL.md"), "calm");
}

void tst_SelectedAgentSettings::savedFileIsCleanAndReloadsTheAgentList()
{
    DashboardHarness h;
    h.build();
    // The folder is made up front so that the save has somewhere to write.
    QDir().mkpath(h.home.filePath(".orvane/workspace"));
    select(h, "main");
    // The spy starts after loading, so the one change counted below is the edit itself.
    QSignalSpy changes(h.window.selectedAgent, &SelectedAgentSettings::detailChanged);

    h.window.selectedAgent->binding(PersonaViewModel::FileType::Identity).set("- **Name:** Orvane");
    QCOMPARE(changes.count(), 1);
    QVERIFY(h.window.selectedAgent->saveFile(PersonaViewModel::FileType::Identity));
    QCOMPARE(h.home.readFile(".orvane/workspace/IDENTITY.md"), "- **Name:** Orvane");
    const SubAgentInfo main = *h.window.selectedAgent->detail();
    QCOMPARE(main.identityOriginal, main.identityContent);
    // No load() is called after the save: saving the identity alone refreshes the name in the
    // navigation's agent list.
    QCOMPARE(h.nav().availableAgents().first().name, "Orvane");
}

void tst_SelectedAgentSettings::failedSaveStaysDirtyAndIsShown()
{
    DashboardHarness h;
    h.build();
    QDir().mkpath(h.home.filePath(".orvane/workspace/MEMORY.md")); // a folder where the file should be
    select(h, "main");

    h.window.selectedAgent->binding(PersonaViewModel::FileType::Memory).set("remember");
    QVERIFY(!h.window.selectedAgent->saveFile(PersonaViewModel::FileType::Memory));
    // The saved text must not move to "remember", or the lost edit would look clean.
    QCOMPARE(h.window.selectedAgent->detail()->memoryOriginal, QString());
    QVERIFY(h.vm().showError());
    // The message names the file, so the user can tell which text was not stored.
    QVERIFY(h.vm().errorMessage().contains("MEMORY.md"));
}

void tst_SelectedAgentSettings::modelChangesFollowTheConfiguration()
{
    DashboardHarness h;
    h.home.writeFile(".orvane/orvane.json", writerConfig);
    h.build();
    select(h, "writer");

    // An empty model removes the key from the entry instead of storing an empty string.
    QVERIFY(h.window.selectedAgent->updateModel(""));
    QVERIFY(!entryOf(h.home, "writer").contains("model"));
    QCOMPARE(h.window.selectedAgent->detail()->model, QString());

    QVERIFY(h.window.selectedAgent->updateModel("q/new"));
    QCOMPARE(entryOf(h.home, "writer").value("model").toString(), "q/new");
    QCOMPARE(h.window.selectedAgent->detail()->model, "q/new");

    // Strict JSON has no comments, so the parser rejects this text. The update must then give up,
    // because writing a new file would destroy the user's hand edits.
    h.home.writeFile(".orvane/orvane.json", "{ // hand-edited\n}");
    QTest::ignoreMessage(QtWarningMsg, "[SubAgents] patchAgentModel: failed to read config");
    QVERIFY(!h.window.selectedAgent->updateModel("q/other"));
    // The record keeps "q/new", the last model that was actually stored.
    QCOMPARE(h.window.selectedAgent->detail()->model, "q/new");
    QVERIFY(h.vm().showError());
    QCOMPARE(h.home.readFile(".orvane/orvane.json"), "{ // hand-edited\n}");
}

QTEST_MAIN(tst_SelectedAgentSettings)
#include "tst_SelectedAgentSettings.moc"
