#include "SkillFixtures.h"
#include "StandInCli.h"
#include "TestHome.h"

#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Install/BundledResources.h"
#include "Features/Skills/Models/RecommendedSkillBootstrapMarker.h"
#include "Features/Skills/Services/RecommendedSkillBootstrapper.h"
#include "Features/Skills/Services/SkillInstallStateStore.h"
#include "Features/Skills/Services/SkillTrustStore.h"
#include "Features/Skills/Services/SkillsParser.h"

using namespace Qt::StringLiterals;
using namespace SkillFixtures;

// The recommended-skill bootstrap against the stand-in core in a temporary
// home: the shipped catalog's skills installed through npx, offline.
class tst_SkillsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { BundledResources::setDirectoryOverride(QStringLiteral(ZORVATH_SOURCE_DIR "/resources")); }
    void cleanup() { BundledResources::clearDirectoryOverride(); }

    void bootstrapInstallsTheRecommendedSkillsOnce()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        TestHome home;
        StandInCli cli(home);
        QVERIFY(QFile::link(StandInCli::coreSourceFolder() + u"/shims/npx"_s, home.filePath(u".npm-global/bin/npx"_s)));
        CommandExecutor executor;
        OrvaneService service(&executor);
        QStringList lines;
        QList<QStringList> reports;
        RecommendedSkillBootstrapOperations operations;
        operations.runCommand = [&service, &lines](QString command, double timeout) {
            lines.append(command);
            return service.runCommandDetailed(command, timeout);
        };
        operations.isGatewayRunning = [] { return true; };
        operations.installApproved = [] { return true; };
        operations.reportInstalled = [&reports](const QStringList &names) { reports.append(names); };
        RecommendedSkillBootstrapper bootstrapper(std::move(operations));

        QCoro::waitFor(bootstrapper.bootstrapRecommendedSkillsIfNeeded());
        QCOMPARE(lines.size(), 3);
        QCOMPARE(reports, QList<QStringList>{(QStringList{u"web-research"_s, u"pdf-tools"_s})});
        const auto marker = RecommendedSkillBootstrapMarker::read(RecommendedSkillBootstrapMarker::filePath());
        QVERIFY(marker && marker->isCompleted());
        QCOMPARE(marker->installedSkillNames, (QStringList{u"pdf-tools"_s, u"web-research"_s}));
        QVERIFY(QFileInfo::exists(home.filePath(u".orvane/skills/web-research/assets/logo.png"_s)));
        QCOMPARE(SkillTrustStore::load(), (QSet<QString>{u"pdf-tools"_s, u"web-research"_s}));
        QCOMPARE(SkillInstallStateStore::load().size(), 2);

        const ShellResult listed = QCoro::waitFor(service.runCommandDetailed(u"orvane skills list 2>&1 | sed 's/\\x1b\\[[0-9;]*m//g'"_s, 30));
        QStringList extras;
        for (const SkillInfo &skill : SkillsParser::parseSkillsList(listed.output).skills) {
            if (skill.source == u"orvane-extra"_s)
                extras.append(skill.name);
        }
        QCOMPARE(extras, (QStringList{u"pdf-tools"_s, u"web-research"_s}));

        QCoro::waitFor(bootstrapper.bootstrapRecommendedSkillsIfNeeded());
        QCOMPARE(lines.size(), 3);
    }
};

QTEST_GUILESS_MAIN(tst_SkillsEndToEnd)
#include "tst_SkillsEndToEnd.moc"
