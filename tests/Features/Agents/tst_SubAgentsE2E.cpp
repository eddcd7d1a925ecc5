#include "Features/Agents/SubAgents/SubAgentsViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "QuotedHome.h"
#include "StandInCli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// The stand-in core installed the way the app finds it, in a home whose path needs quoting.
struct StandInAgentsHome
{
    // Declared first so that it is built before the service and the model and destroyed after
    // them; the model's lambda reads it through this.
    QuotedHome home;
    OrvaneService service{nullptr};
    SubAgentsViewModel model{&service,
                             [this](const QString &id) {
                                 // Main uses the plain workspace folder, and other agents get
                                 // their id as a suffix: "writer" gives .orvane/workspace-writer.
                                 return home.filePath(id == "main" ? QStringLiteral(".orvane/workspace")
                                                                   : ".orvane/workspace-" + id);
                             },
                             QSet<QString>{"help-assistant"}};

    StandInAgentsHome()
    {
        // The links below need their parent folders, which QFile::link does not create.
        QDir().mkpath(home.filePath(".npm-global/lib/node_modules"));
        QDir().mkpath(home.filePath(".npm-global/bin"));
        QFile::link(StandInCli::coreSourceFolder(), home.filePath(".npm-global/lib/node_modules/orvane"));
        // The target is relative to the bin folder that holds the link, so the path runs through
        // the package link made on the line before.
        QFile::link("../lib/node_modules/orvane/orvane.mjs", home.filePath(".npm-global/bin/orvane"));
    }

    QJsonArray agentList() const
    {
        return QJsonDocument::fromJson(home.readFile(".orvane/orvane.json")).object().value("agents").toObject().value("list").toArray();
    }
    // Returns an empty object for an unknown id, which the delete test uses as proof that the
    // entry is gone.
    QJsonObject entry(const QString &id) const
    {
        for (const QJsonValue &value : agentList()) {
            if (value.toObject().value("id").toString() == id)
                return value.toObject();
        }
        return {};
    }
    // Null when the model does not list the id. Look the agent up again after each create or
    // delete instead of keeping the pointer.
    const SubAgentInfo *agent(const QString &id) const
    {
        for (const SubAgentInfo &info : model.agents()) {
            if (info.id == id)
                return &info;
        }
        return nullptr;
    }
};
}

// Creating and deleting agents through the stand-in core's CLI.
class tst_SubAgentsE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void createListsTheAgentWithItsWorkspace();
    void duplicateIsRefusedAndKeepsItsIdentity();
    void deleteRemovesTheAgentButNotTheDefault();
};

void tst_SubAgentsE2E::init()
{
    if (!StandInCli::isAvailable())
        QSKIP("the stand-in core is not installed in this checkout");
}

void tst_SubAgentsE2E::createListsTheAgentWithItsWorkspace()
{
    StandInAgentsHome h;
    QVERIFY(h.home.isValid());
    QVERIFY2(QCoro::waitFor(h.model.createAgent("writer", "Quill", "standin/scripted", "Writing")), qPrintable(h.model.lastActionError()));

    const SubAgentInfo *writer = h.agent("writer");
    QVERIFY(writer);
    // A newly created agent becomes the expanded one without a further call.
    QCOMPARE(h.model.expandedAgent(), "writer");
    QCOMPARE(writer->name, "Quill");
    QCOMPARE(writer->model, "standin/scripted");
    QCOMPARE(writer->workspace, h.home.filePath(".orvane/workspace-writer"));
    // The division is stored only in IDENTITY.md; the config identity checked below must contain
    // the name and nothing else.
    QCOMPARE(PersonaViewModel::parseIdentity(writer->identityContent).division, "Writing");
    // Only the headings are checked, which leaves the rest of the starter texts free to change.
    QVERIFY(writer->soulContent.startsWith("# SOUL.md"));
    QVERIFY(writer->memoryContent.startsWith("# MEMORY.md"));
    QVERIFY(writer->agentsContent.startsWith("# AGENTS.md"));
    QVERIFY(QFileInfo(h.home.filePath(".orvane/workspace-writer/outputs")).isDir());
    // An agent has two places on disk: its workspace, and a folder under .orvane/agents that is
    // removed when it is deleted.
    QVERIFY(QFileInfo(h.home.filePath(".orvane/agents/writer/agent")).isDir());
    QCOMPARE(h.entry("writer").value("identity").toObject(), (QJsonObject{{"name", "Quill"}}));
    // Main stays at the head of the list after another agent is added.
    QCOMPARE(h.model.agents().first().id, "main");
}

void tst_SubAgentsE2E::duplicateIsRefusedAndKeepsItsIdentity()
{
    StandInAgentsHome h;
    QVERIFY(QCoro::waitFor(h.model.createAgent("writer", "Quill", "", "")));
    // The bytes are kept from before the refused attempts, so the comparison at the end catches
    // even a rewrite with slightly different text.
    const QByteArray identity = h.home.readFile(".orvane/workspace-writer/IDENTITY.md");

    // This model already lists writer from the first create.
    QVERIFY(!QCoro::waitFor(h.model.createAgent("writer", "Other", "", "")));
    QVERIFY(h.model.lastActionError().contains("already exists"));

    // A model that has not listed the agent yet is refused by the core itself.
    SubAgentsViewModel fresh(&h.service, [](const QString &) { return QString(); }, {});
    // Both models share one service and so one core and home, which is why the core knows the
    // agent although this model does not.
    QVERIFY(!QCoro::waitFor(fresh.createAgent("writer", "Other", "", "")));
    QVERIFY2(fresh.lastActionError().contains("already exists"), qPrintable(fresh.lastActionError()));

    QCOMPARE(h.home.readFile(".orvane/workspace-writer/IDENTITY.md"), identity);
    // The name must survive in the configuration as well as in the file: neither refused attempt
    // may leave "Other" behind.
    QCOMPARE(h.entry("writer").value("identity").toObject().value("name").toString(), "Quill");
}

void tst_SubAgentsE2E::deleteRemovesTheAgentButNotTheDefault()
{
    StandInAgentsHome h;
    // Only the id is given here; a create without a name, model or division must succeed too.
    QVERIFY(QCoro::waitFor(h.model.createAgent("writer", "", "", "")));
    QVERIFY(QCoro::waitFor(h.model.deleteAgent("writer")));
    QVERIFY(!h.agent("writer"));
    // The agent has to vanish from the model, the configuration and the agents folder, not just
    // from the list on screen.
    QVERIFY(h.entry("writer").isEmpty());
    QVERIFY(!QFileInfo::exists(h.home.filePath(".orvane/agents/writer")));

    QVERIFY(!QCoro::waitFor(h.model.deleteAgent("main")));
    // The whole text is compared, so both the "Failed to remove agent main" prefix and the reason
    // that follows it are fixed by this test.
    QCOMPARE(h.model.lastActionError(), "Failed to remove agent main: Error: cannot delete the default agent \"main\"");
    QVERIFY(h.agent("main"));
}

QTEST_GUILESS_MAIN(tst_SubAgentsE2E)
#include "tst_SubAgentsE2E.moc"
