#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Agents/Marketplace/MarketplaceViewModel.h"
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "Core/Install/BundledResources.h"
#include "Features/Agents/Persona/PersonaViewModel.h"
#include "QuotedHome.h"
#include "StandInCli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
// The last long text has two headed sections on purpose: the install splits it, so "## Your
// Identity" lands in SOUL.md and "## Workflow" opens AGENTS.md.
MarketplaceAgent entry(const QString &id, const QString &name)
{
    return {id, name, "🧪", "Testing", "Probes things.", "Curious.", "teal",
            "## Your Identity\nA probe.\n\n## Workflow\n1. Probe.", QStringLiteral("Probing"), QStringLiteral("Always")};
}

// The stand-in core installed the way the app finds it, in a home whose path needs quoting.
struct StandInMarketplace
{
    // Members are built in the order they are declared and destroyed in reverse, so the home
    // exists before the service and the model, and outlives them both.
    QuotedHome home;
    OrvaneService service{nullptr};
    // One entry per case: an ordinary agent, the one that receives the design library, and one
    // whose id lowercases to "main" and so collides with the agent the core already has.
    MarketplaceCatalog catalog{QList<MarketplaceAgent>{entry("Probe Agent", "Probe"),
                                                       entry("Awesome Design System", "Designer"),
                                                       entry("Main", "Impostor")}};
    // Counts calls of the reload callback. It stands before the model because the model's lambda
    // writes to it.
    int agentListReloads = 0;
    // The lambda captures this, so the struct has to stay where it was built and must not be
    // copied or moved.
    MarketplaceViewModel model{&service, catalog, [this] { ++agentListReloads; }};

    StandInMarketplace()
    {
        // QFile::link does not create parent folders, so both have to exist before the links are
        // made.
        QDir().mkpath(home.filePath(".npm-global/lib/node_modules"));
        QDir().mkpath(home.filePath(".npm-global/bin"));
        QFile::link(StandInCli::coreSourceFolder(), home.filePath(".npm-global/lib/node_modules/orvane"));
        // A relative target is resolved from the link's own folder: from .npm-global/bin it leads
        // to .npm-global/lib/node_modules/orvane, which is itself the link made just above.
        QFile::link("../lib/node_modules/orvane/orvane.mjs", home.filePath(".npm-global/bin/orvane"));
        // The override is static and so outlives this struct; the destructor clears it to keep it
        // from leaking into the next test.
        BundledResources::setDirectoryOverride(QStringLiteral(ZORVATH_AGENTS_FIXTURES));
    }
    ~StandInMarketplace() { BundledResources::clearDirectoryOverride(); }

    // Gives an empty object when the file cannot be parsed, the list is absent or no entry has the
    // id, so callers can chain value() without checks.
    QJsonObject configEntry(const QString &id) const
    {
        const QJsonArray list = QJsonDocument::fromJson(home.readFile(".orvane/orvane.json"))
                                    .object().value("agents").toObject().value("list").toArray();
        for (const QJsonValue &value : list) {
            if (value.toObject().value("id").toString() == id)
                return value.toObject();
        }
        return {};
    }

    // A null result means the id is not in the catalogue or the install did not finish within 60
    // seconds. A refused install still returns the detail, with its reason in installError(), so
    // callers must check that or isInstalled() as well.
    MarketplaceDetailViewModel *recruit(const QString &entryId)
    {
        model.presentDetail(entryId);
        MarketplaceDetailViewModel *detail = model.detail();
        if (!detail)
            return nullptr;
        // The installed mark is refreshed first, because installAgent() does nothing on a page
        // already marked installed.
        detail->checkInstalled();
        detail->installAgent();
        if (!QTest::qWaitFor([&] { return !detail->isInstalling(); }, 60000))
            return nullptr;
        return detail;
    }
};
}

// Recruiting catalogue agents through the stand-in core's CLI.
class tst_MarketplaceInstallE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void installListsTheAgentWithItsNameModelAndFiles();
    void designAgentGetsTheLibraryIndex();
    void refusedAddSetsTheErrorAndWritesNothing();
};

void tst_MarketplaceInstallE2E::init()
{
    // QSKIP inside init() skips the test function about to run, so without the core every test is
    // reported as skipped, not failed.
    if (!StandInCli::isAvailable())
        QSKIP("the stand-in core is not installed in this checkout");
}

void tst_MarketplaceInstallE2E::installListsTheAgentWithItsNameModelAndFiles()
{
    StandInMarketplace h;
    // The user's memory from an earlier install survives a new one.
    QDir().mkpath(h.home.filePath(".orvane/workspace-probe-agent"));
    QFile memory(h.home.filePath(".orvane/workspace-probe-agent/MEMORY.md"));
    // The memory file is written before recruiting, so the later comparison shows that the install
    // left it alone.
    QVERIFY(memory.open(QIODevice::WriteOnly));
    memory.write("remember the milk");
    memory.close();

    QVERIFY(!h.model.isInstalled("Probe Agent"));
    MarketplaceDetailViewModel *detail = h.recruit("Probe Agent");
    QVERIFY(detail);
    QVERIFY2(detail->installError().isEmpty(), qPrintable(detail->installError()));
    QVERIFY(detail->isInstalled());
    // One successful install raises this by exactly one and reloads the agent list once; the
    // refused install further down leaves both at 0.
    QCOMPARE(h.model.installRefreshID(), 1);
    QCOMPARE(h.agentListReloads, 1);
    QVERIFY(!h.model.isRecruiting());
    QVERIFY(h.model.isInstalled("Probe Agent"));

    // The shell's 2>&1 mixes error output into the text, so the parser is given whatever the
    // command printed on either stream.
    const QList<ModelOption> models = SubAgentsViewModel::parseModelList(
        QCoro::waitFor(h.service.runCommand("orvane models list --json 2>&1", 30)));
    QVERIFY(!models.isEmpty());
    // The default model is looked up by its tag, so the comparison with the config entry below
    // does not depend on a fixed model name.
    const auto defaultModel = std::find_if(models.begin(), models.end(),
                                           [](const ModelOption &m) { return m.tags.contains("default"); });
    QVERIFY(defaultModel != models.end());
    const SubAgentInfoList listed = SubAgentsViewModel::parseAgentList(
        QCoro::waitFor(h.service.runCommand("orvane agents list --json --bindings 2>&1", 60)));
    // The catalogue id "Probe Agent" becomes "probe-agent" in the core: lower case, with a dash
    // for the space. The workspace folder uses the same form.
    QVERIFY(std::any_of(listed.begin(), listed.end(), [](const SubAgentInfo &a) { return a.id == "probe-agent"; }));
    QCOMPARE(h.configEntry("probe-agent").value("identity").toObject().value("name").toString(), "Probe");
    QCOMPARE(h.configEntry("probe-agent").value("model").toString(), defaultModel->id);

    const QString workspace = ".orvane/workspace-probe-agent/";
    QCOMPARE(PersonaViewModel::parseIdentity(QString::fromUtf8(h.home.readFile(workspace + "IDENTITY.md"))).name, "Probe");
    // Only the identity section is kept, ending in a single newline; the blank line that separated
    // it from the workflow section is gone.
    QCOMPARE(h.home.readFile(workspace + "SOUL.md"), "## Your Identity\nA probe.\n");
    // Only the start is compared, since the install appends a "When to Use" section with further
    // text after the workflow.
    QVERIFY(h.home.readFile(workspace + "AGENTS.md").startsWith("## Workflow\n1. Probe.\n\n## When to Use"));
    QCOMPARE(h.home.readFile(workspace + "MEMORY.md"), "remember the milk");
    QVERIFY(!QFileInfo::exists(h.home.filePath(workspace + "DESIGN_SYSTEMS_INDEX.md")));

    // Installed is final for the page: a second press does nothing.
    detail->installAgent();
    QVERIFY(!detail->isInstalling());
}

void tst_MarketplaceInstallE2E::designAgentGetsTheLibraryIndex()
{
    StandInMarketplace h;
    MarketplaceDetailViewModel *detail = h.recruit("Awesome Design System");
    QVERIFY(detail);
    QVERIFY2(detail->isInstalled(), qPrintable(detail->installError()));
    const QString workspace = ".orvane/workspace-awesome-design-system/";
    // The line comes from the fixture folder set in the constructor, so changing those fixtures
    // can break this check.
    QVERIFY(h.home.readFile(workspace + "DESIGN_SYSTEMS_INDEX.md").contains("- Stripe (`stripe`) - stripe/DESIGN.md"));
    QVERIFY(h.home.readFile(workspace + "DESIGN_SYSTEMS_SELECTION.md").contains("No specific brand"));
    QVERIFY(QFileInfo(h.home.filePath(workspace + "DesignSystemReferences")).isDir());
    // No memory file existed here, so the install writes the starter text. Together with the first
    // test this fixes the rule: create when missing, never overwrite.
    QCOMPARE(h.home.readFile(workspace + "MEMORY.md"), "# MEMORY.md\n\n_Long-term memory for this agent._\n");
}

void tst_MarketplaceInstallE2E::refusedAddSetsTheErrorAndWritesNothing()
{
    StandInMarketplace h;
    // The id "Main" maps to "main", which the core refuses to add again. recruit() still returns
    // the detail, because the install did finish.
    MarketplaceDetailViewModel *detail = h.recruit("Main");
    QVERIFY(detail);
    QVERIFY2(detail->installError().contains("already exists"), qPrintable(detail->installError()));
    QVERIFY(!detail->isInstalled());
    QCOMPARE(h.model.installRefreshID(), 0);
    QCOMPARE(h.agentListReloads, 0);
    QVERIFY(!h.model.isRecruiting());
    // This also holds when main has no entry in the list at all, as configEntry() then gives an
    // empty object.
    QVERIFY(!h.configEntry("main").contains("identity"));
    QVERIFY(!QFileInfo::exists(h.home.filePath(".orvane/workspace-main/SOUL.md")));

    // The error stays on the page until it is cleared explicitly.
    detail->clearInstallError();
    QVERIFY(detail->installError().isEmpty());
}

QTEST_GUILESS_MAIN(tst_MarketplaceInstallE2E)
#include "tst_MarketplaceInstallE2E.moc"
