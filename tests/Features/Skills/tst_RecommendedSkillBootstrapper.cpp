/*
 * Runs the one-time install of recommended skills against a fake command runner and checks the
 * shell lines, the marker and the trust and install records. Each test writes a small catalog,
 * sets what the fake answers and waits for one or more passes. A pass lists the installed skills,
 * installs the recommended ones the listing lacks, and reports only if it tried to install
 * something. init() rebuilds the flags, the fake and the reports, which the bootstrapper reaches
 * through its operations.
 */
#include "FakeCatalogCore.h"
#include "SkillFixtures.h"
#include "TestHome.h"

#include "Core/Install/BundledResources.h"
#include "Features/CatalogKit/Models/RecommendedInstallMarker.h"
#include "Features/Skills/Services/RecommendedSkillBootstrapper.h"
#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/Services/SkillInstallStateStore.h"
#include "Features/Skills/Services/SkillTrustStore.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace SkillFixtures;

namespace {

const QString sed = u" | sed 's/\\x1b\\[[0-9;]*m//g'"_s;
const QString listLine = u"orvane skills list 2>&1"_s + sed;
// Printed only after a successful add. The exit status can't tell success, because the shell
// returns that of the last command in the pipe, which is sed.
const QString sentinel = u"__ORVANE_RECOMMENDED_SKILL_INSTALL_OK__"_s;

QString listing(const QStringList &rows)
{
    return u"Skills (1/1 ready)\n│ Status │ Skill │ Description │ Source │\n"_s + rows.join(u'\n');
}

} // namespace

// Installing the shipped catalog's recommended skills once, and its marker.
class tst_RecommendedSkillBootstrapper : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TestHome> m_home;
    FakeCatalogCore m_core;
    QString m_skillsProgram;
    bool m_running = true;
    bool m_approved = true;
    QList<QStringList> m_reports; // display names installed, then failed, per run that installs
    std::unique_ptr<RecommendedSkillBootstrapper> m_bootstrapper;

    // The apostrophe in the folder name makes the expected install lines depend on correct shell
    // quoting.
    QString resources() const { return m_dir.filePath(u"it's resources"_s); }
    QString catalog() const { return resources() + u"/BundledSkillCatalog"_s; }
    QString markerPath() const { return RecommendedInstallBootstrapper::markerPath(RecommendedSkillBootstrapper::kind); }
    void bootstrap() { QCoro::waitFor(m_bootstrapper->bootstrapIfNeeded()); }

    // Rebuilds the exact line expected for one skill. An apostrophe in the path becomes '\''
    // (close the quote, an escaped apostrophe, open again). The parentheses send the output of
    // both add and echo through sed, and && keeps the sentinel out when add fails.
    QString installLine(const QString &name) const
    {
        const QString quoted = QString(catalog()).replace(u"'"_s, u"'\\''"_s);
        return u"("_s + m_skillsProgram + u" add '"_s + quoted + u"' --skill '"_s + name
               + u"' -g -y 2>&1 && echo "_s + sentinel + u")"_s + sed;
    }

    // alpha and beta are recommended (beta's folder has another name); gamma is not.
    void writeCatalog(bool withRecommended = true)
    {
        // beta has the lower order, so it precedes alpha in catalog order. With false the three
        // folders are still written and only the marketplace list is empty.
        write(catalog() + u"/marketplace.json"_s,
              withRecommended ? R"({"skills": [{"id": "alpha", "recommended": true, "order": 2},
                                               {"id": "beta", "recommended": true, "order": 1}]})"
                              : R"({"skills": []})");
        writeSkill(catalog(), u"alpha"_s, "# Alpha\n\nFirst.\n");
        writeSkill(catalog(), u"beta-folder"_s, "---\nname: beta\n---\nSecond.\n");
        writeSkill(catalog(), u"gamma"_s, "Third.\n");
    }

    std::optional<RecommendedInstallMarker> marker() const { return RecommendedInstallMarker::read(markerPath(), u"Skill"_s); }

private Q_SLOTS:
    // m_dir outlives the single tests, so the resources folder is emptied here and no catalog
    // exists until a test calls writeCatalog().
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_skillsProgram = installSkillsProgram();
        QDir(resources()).removeRecursively();
        QDir().mkpath(resources());
        BundledResources::setDirectoryOverride(resources());
        m_core = FakeCatalogCore();
        m_running = true;
        m_approved = true;
        m_reports.clear();
        RecommendedInstallOperations operations;
        operations.runCommand = m_core.runner();
        // Read through this at the time of the call, so a test can flip the flags after the
        // bootstrapper exists.
        operations.isGatewayRunning = [this] { return m_running; };
        operations.installApproved = [this] { return m_approved; };
        // One report becomes two neighbouring entries, so a run in which only beta is tried and
        // fails leaves {{}, {Beta}}: nothing installed, Beta failed.
        operations.reportOutcome = [this](const QStringList &installed, const QStringList &failed) {
            m_reports << installed << failed;
        };
        m_bootstrapper = std::make_unique<RecommendedSkillBootstrapper>(std::move(operations));
    }

    void cleanup()
    {
        // The bootstrapper goes first, while the home and the resources override it was built
        // under are still in place.
        m_bootstrapper.reset();
        BundledResources::clearDirectoryOverride();
        m_home.reset();
    }

    // Closes one gate at a time with the other two open: approval, then the gateway, then the
    // catalog. The same object takes all three calls, and a refusal must leave no command, no
    // marker and no started flag behind.
    void nothingRunsWithoutApprovalGatewayOrCatalog()
    {
        m_approved = false;
        writeCatalog();
        bootstrap();
        m_approved = true;
        m_running = false;
        bootstrap();
        m_running = true;
        QDir(catalog()).removeRecursively();
        bootstrap();
        QVERIFY(m_core.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(markerPath()));
        QVERIFY(!m_bootstrapper->hasStarted());
    }

    // Only a version 1 marker with all three lists and a completion time stops the run. The time
    // alone is not enough: the rows with version 2 and with missing lists have one and still run.
    void markerDecidesWhetherToRun_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("runs");
        const QByteArray lists = R"("attemptedSkillNames":[],"installedSkillNames":[],"failedSkillNames":[])";
        QTest::newRow("completed") << "{\"version\":1," + lists + ",\"completedAt\":787000000.5}" << false;
        QTest::newRow("not completed") << "{\"version\":1," + lists + "}" << true;
        QTest::newRow("version 2") << "{\"version\":2," + lists + ",\"completedAt\":787000000}" << true;
        QTest::newRow("a list missing") << QByteArray(R"({"version":1,"attemptedSkillNames":[],"completedAt":1})") << true;
        QTest::newRow("not JSON") << QByteArray("version=1") << true;
    }

    void markerDecidesWhetherToRun()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, runs);
        writeCatalog(false);
        write(markerPath(), content);
        bootstrap();
        // With nothing recommended, a run has no command to issue and only writes the marker, so
        // changed bytes are the sign that it ran.
        QCOMPARE(read(markerPath()) != content, runs);
        if (runs) {
            QVERIFY(marker() && marker()->isCompleted());
            QCOMPARE(marker()->version, 1);
        }
    }

    // The question before any install names what a yes installs, and asking runs nothing.
    void theQuestionNamesTheRecommendedSkills()
    {
        QCOMPARE(QCoro::waitFor(RecommendedSkillBootstrapper::recommendedDisplayNames()), QStringList());
        writeCatalog();
        QCOMPARE(QCoro::waitFor(RecommendedSkillBootstrapper::recommendedDisplayNames()),
                 (QStringList{u"Beta"_s, u"Alpha"_s}));
        QVERIFY(m_core.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(markerPath()));
    }

    void noRecommendedSkillsCompletesWithoutCommands()
    {
        writeCatalog(false);
        bootstrap();
        QVERIFY(m_core.calls.isEmpty());
        // completedAt is the only part that varies, so the text before and after it can be
        // compared byte for byte.
        const QByteArray written = read(markerPath());
        QVERIFY(written.startsWith(R"({"attemptedSkillNames":[],"completedAt":)"));
        QVERIFY(written.endsWith(R"(,"failedSkillNames":[],"installedSkillNames":[],"version":1})"));
        QVERIFY(qAbs(marker()->completedAt->secsTo(QDateTime::currentDateTimeUtc())) < 60);
        bootstrap();
        QCOMPARE(read(markerPath()), written);
    }

    // The core wraps long names; the listing's own parser joins them.
    void installedRecommendedSkillsAreTrustedAndNothingRuns()
    {
        writeCatalog();
        // alpha's name is split into alp and ha over two table lines, the second with a blank
        // status. beta is listed as missing, yet it counts as installed: being listed decides, not
        // the status.
        m_core.answer = [](const QString &) {
            return ShellResult{listing({u"│ ✓ ready │ 🧩 alp │ A │ orvane-extra │"_s, u"│         │ ha    │   │              │"_s,
                                        u"│ ✗ missing │ beta │ B │ orvane-workspace │"_s}),
                               0};
        };
        bootstrap();
        QCOMPARE(m_core.lines(), QStringList{listLine});
        QCOMPARE(m_core.calls.first().timeout, 30.0);
        QCOMPARE(SkillTrustStore::load(), (QSet<QString>{u"alpha"_s, u"beta"_s}));
        QVERIFY(marker() && marker()->isCompleted());
        QCOMPARE(marker()->installedNames, (QStringList{u"alpha"_s, u"beta"_s}));
        QVERIFY(marker()->attemptedNames.isEmpty());
        QVERIFY(m_reports.isEmpty());
        QVERIFY(SkillInstallStateStore::load().isEmpty());
    }

    // The first pass finds alpha and fails on beta, the second installs beta, the third does
    // nothing. alpha is trusted after the first pass already, despite beta's failure.
    void aFailedInstallIsRetriedAtTheNextTrigger()
    {
        writeCatalog();
        m_core.answer = [this](const QString &line) {
            if (line == listLine)
                return ShellResult{listing({u"│ ✓ ready │ alpha │ A │ orvane-extra │"_s}), 0};
            // Status 0 without the sentinel in the output is still a failure.
            return ShellResult{u"Error: offline"_s, 0};
        };
        bootstrap();
        QCOMPARE(m_core.lines(), (QStringList{listLine, installLine(u"beta"_s)}));
        QCOMPARE(m_core.calls.at(1).timeout, 180.0);
        // No completedAt is written after a failure, which is what lets the next trigger run
        // again.
        QCOMPARE(read(markerPath()), QByteArray(R"({"attemptedSkillNames":["beta"],"failedSkillNames":["beta"],)"
                                                R"("installedSkillNames":["alpha"],"version":1})"));
        QCOMPARE(SkillTrustStore::load(), QSet<QString>{u"alpha"_s});
        QCOMPARE(m_reports, (QList<QStringList>{{}, {u"Beta"_s}}));
        m_reports.clear();

        m_core.calls.clear();
        m_core.answer = [](const QString &line) {
            return ShellResult{line == listLine ? listing({u"│ ✓ ready │ alpha │ A │ orvane-extra │"_s})
                                                : u"✓ Installed beta (global)\n"_s + sentinel,
                               0};
        };
        bootstrap();
        QCOMPARE(m_core.lines(), (QStringList{listLine, installLine(u"beta"_s)}));
        QVERIFY(marker() && marker()->isCompleted());
        QCOMPARE(marker()->installedNames, (QStringList{u"alpha"_s, u"beta"_s}));
        QCOMPARE(m_reports, (QList<QStringList>{{u"Beta"_s}, {}}));
        QCOMPARE(SkillTrustStore::load(), (QSet<QString>{u"alpha"_s, u"beta"_s}));

        const auto states = SkillInstallStateStore::load();
        // Only beta has a record, since alpha was already there and not installed by these runs.
        QCOMPARE(states.keys(), QStringList{u"beta"_s});
        const auto items = SkillCatalogService::readCatalog(catalog());
        QCOMPARE(states.value(u"beta"_s).skillRevision, SkillCatalogService::readSkillRevision(items->first(), catalog()));
        QCOMPARE(states.value(u"beta"_s).catalogRevision, SkillCatalogService::readCatalogRevision(catalog()));
        QCOMPARE(states.value(u"beta"_s).relativePath, u"skills/beta-folder"_s);

        m_core.calls.clear();
        bootstrap();
        QVERIFY(m_core.calls.isEmpty());
    }

    // Holds the first run at its listing command and triggers again. The second wait can end only
    // if that call returns by itself, and the call count of 1 shows that it issued nothing.
    void aSecondTriggerDuringARunReturnsAtOnce()
    {
        writeCatalog();
        m_core.hold = FakeCatalogCore::everyLine;
        m_core.answer = [](const QString &line) {
            return ShellResult{line == listLine ? QString() : sentinel, 0};
        };
        auto first = m_bootstrapper->bootstrapIfNeeded();
        QTRY_COMPARE(m_core.heldCount(), 1);
        QVERIFY(m_bootstrapper->hasStarted());
        bootstrap();
        QCOMPARE(m_core.calls.size(), 1);
        // The hold must be lifted before the release, or the install lines that follow would be
        // held in turn and the wait below would not end.
        m_core.hold = FakeCatalogCore::noLine;
        m_core.releaseHeld();
        QCoro::waitFor(std::move(first));
        QCOMPARE(m_core.lines(), (QStringList{listLine, installLine(u"beta"_s), installLine(u"alpha"_s)}));
        QVERIFY(!m_bootstrapper->hasStarted());
        QVERIFY(marker() && marker()->isCompleted());
        QCOMPARE(m_reports, (QList<QStringList>{{u"Beta"_s, u"Alpha"_s}, {}}));
    }
};

QTEST_GUILESS_MAIN(tst_RecommendedSkillBootstrapper)
#include "tst_RecommendedSkillBootstrapper.moc"
