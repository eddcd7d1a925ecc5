#include "SkillFixtures.h"
#include "StandInCli.h"
#include "TestHome.h"

#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Install/BundledResources.h"
#include "Core/Install/OrvaneInstaller.h"
#include "Features/CatalogKit/Models/RecommendedInstallMarker.h"
#include "Features/Skills/Services/RecommendedSkillBootstrapper.h"
#include "Features/Skills/Services/SkillInstallStateStore.h"
#include "Features/Skills/Services/SkillTrustStore.h"
#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/Services/SkillsParser.h"
#include "Features/Skills/ViewModels/SkillDetailCardViewModel.h"
#include "Features/Skills/ViewModels/SkillsPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Localization/I18n.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace SkillFixtures;

namespace {

// Commands run by the real service; what the page tells the user is kept.
CoreCommandOperations operationsOver(OrvaneService &service, QStringList &successes, QStringList &errors)
{
    // The lambdas hold references, so the service and both lists must outlive the returned
    // operations and the view model they are moved into. The tests declare them before the model
    // for that reason.
    CoreCommandOperations operations;
    operations.runCommand = [&service](QString command, double timeout) {
        return service.runCommandDetailed(command, timeout);
    };
    operations.showSuccess = [&successes](const QString &message) { successes.append(message); };
    operations.showError = [&errors](const QString &message) { errors.append(message); };
    return operations;
}

} // namespace

// The recommended-skill bootstrap and the skills page against the stand-in
// core in a temporary home: the shipped catalog's skills installed, upgraded
// and removed by the core's own skills program, offline.
class tst_SkillsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The override is shared by the whole process, which is why cleanup clears it after every
    // test.
    void init() { BundledResources::setDirectoryOverride(QStringLiteral(ZORVATH_SOURCE_DIR "/resources")); }
    void cleanup() { BundledResources::clearDirectoryOverride(); }

    // The core as the wizard leaves it: unpacked from the app's bundle into
    // ~/.npm-global beside the app's own node, npm's cache empty and no npx
    // shim, so nothing can come from a registry.
    void skillsWorkWithTheCoreTheWizardInstalled()
    {
        // Replaces the folder set by init. This has to happen before the bundle is looked up,
        // because the lookup goes through the override.
        BundledResources::setDirectoryOverride(QStringLiteral(ZORVATH_RUNTIME_DIR "/resources"));
        const QString node = QStandardPaths::findExecutable(u"node"_s);
        if (node.isEmpty() || !QFileInfo::exists(BundledResources::filePath(BundledResources::coreBundleName)))
            QSKIP("node or the core bundle is missing");
        TestHome home;
        const QByteArray previousCache = qgetenv("npm_config_cache");
        // npm gets a cache inside the home, so that its emptiness at the end shows that npm stored
        // nothing there.
        qputenv("npm_config_cache", QFile::encodeName(home.filePath(u".npm"_s)));
        // A failed check returns from the function, and the guard runs then too. Otherwise later
        // tests would inherit a cache path in a home that is gone.
        const auto restoreCache = qScopeGuard([&previousCache] { qputenv("npm_config_cache", previousCache); });
        QVERIFY(QDir().mkpath(home.filePath(u".orvane/node/bin"_s)));
        // Links the machine's node into the place in the home where the app keeps its own.
        QVERIFY(QFile::link(node, home.filePath(u".orvane/node/bin/node"_s)));
        OrvaneInstaller installer(nullptr);
        installer.setVerificationPause(std::chrono::milliseconds(0));
        const auto installed = QCoro::waitFor(installer.installOrvane());
        // The installer's log becomes the failure message, since the plain result says only that
        // something went wrong.
        QVERIFY2(installed, qPrintable(installer.installationLog()));

        CommandExecutor executor;
        OrvaneService service(&executor);
        QStringList successes;
        QStringList errors;
        CoreCommandOperations operations = operationsOver(service, successes, errors);
        SkillsViewModel model(std::move(operations));
        // Reads the model anew on each call and sorts the names, so the comparisons do not depend
        // on the order of the listing. It filters on reportedSource because source can read
        // quorvex-trusted for a trusted skill, as the page test below expects.
        const auto extras = [&model] {
            QStringList names;
            for (const SkillInfo &skill : model.skills()) {
                if (skill.reportedSource == u"orvane-extra"_s)
                    names.append(skill.name);
            }
            names.sort();
            return names;
        };

        QCoro::waitFor(model.loadSkillMarket(false));
        const auto found = std::find_if(model.skillCatalog().cbegin(), model.skillCatalog().cend(),
                                        [](const SkillCatalogItem &item) { return item.name == u"web-research"_s; });
        QVERIFY(found != model.skillCatalog().cend());
        QCoro::waitFor(model.installCatalogSkill(*found));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(extras(), QStringList{u"web-research"_s});
        // The catalog has not changed since the install. The upgrade must still succeed and leave
        // one skill of that name.
        QCoro::waitFor(model.upgradeCatalogSkill(*found));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));

        // A local folder with a single skill takes the place of a repository address, which keeps
        // the manual install offline.
        QTemporaryDir repository;
        writeSkill(repository.path(), u"field-notes"_s, "---\nname: field-notes\n---\nNotes from the field.\n");
        QVERIFY(QCoro::waitFor(model.installManualSkill(repository.path())));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(extras(), (QStringList{u"field-notes"_s, u"web-research"_s}));

        // Removal takes the skill as the list shows it, so it is looked up after the list was
        // refreshed by the install.
        const auto notes = std::find_if(model.skills().cbegin(), model.skills().cend(),
                                        [](const SkillInfo &skill) { return skill.name == u"field-notes"_s; });
        QVERIFY(notes != model.skills().cend());
        QCoro::waitFor(model.removeSkill(*notes));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(extras(), QStringList{u"web-research"_s});
        // One report for each of the four actions: install, upgrade, manual install and removal.
        QCOMPARE(successes.size(), 4);
        QCOMPARE(QDir(home.filePath(u".npm"_s)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    }

    void bootstrapInstallsTheRecommendedSkillsOnce()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        TestHome home;
        StandInCli cli(home);
        CommandExecutor executor;
        OrvaneService service(&executor);
        QStringList lines;
        QList<QStringList> reports;
        RecommendedInstallOperations operations;
        // Each line is noted before it runs, so the list counts the commands sent and not just
        // those that succeeded.
        operations.runCommand = [&service, &lines](QString command, double timeout) {
            lines.append(command);
            return service.runCommandDetailed(command, timeout);
        };
        operations.isGatewayRunning = [] { return true; };
        operations.installApproved = [] { return true; };
        // One report adds two elements, the installed names and then the failed ones. The
        // comparison below therefore expects exactly one report, with nothing failed.
        operations.reportOutcome = [&reports](const QStringList &installed, const QStringList &failed) {
            reports << installed << failed;
        };
        RecommendedSkillBootstrapper bootstrapper(std::move(operations));

        QCoro::waitFor(bootstrapper.bootstrapIfNeeded());
        QCOMPARE(lines.size(), 3);
        QCOMPARE(reports, (QList<QStringList>{{u"Web Research"_s, u"Pdf Tools"_s}, {}}));
        // The result may be empty, so it is tested before it is used. The marker keeps skill names
        // in alphabetical order, while the report gave display names with Web Research first.
        const auto marker = RecommendedInstallMarker::read(RecommendedInstallBootstrapper::markerPath(RecommendedSkillBootstrapper::kind), u"Skill"_s);
        QVERIFY(marker && marker->isCompleted());
        QCOMPARE(marker->installedNames, (QStringList{u"pdf-tools"_s, u"web-research"_s}));
        // A file from a subfolder shows that the whole skill folder was copied and not only its
        // SKILL.md.
        QVERIFY(QFileInfo::exists(home.filePath(u".orvane/skills/web-research/assets/logo.png"_s)));
        QCOMPARE(SkillTrustStore::load(), (QSet<QString>{u"pdf-tools"_s, u"web-research"_s}));
        QCOMPARE(SkillInstallStateStore::load().size(), 2);

        // Goes straight to the service, past the recording lambda, so the command count stays at
        // three. The sed part strips the colour codes before the text is parsed.
        const ShellResult listed = QCoro::waitFor(service.runCommandDetailed(u"orvane skills list 2>&1 | sed 's/\\x1b\\[[0-9;]*m//g'"_s, 30));
        QStringList extras;
        for (const SkillInfo &skill : SkillsParser::parseSkillsList(listed.output).skills) {
            if (skill.source == u"orvane-extra"_s)
                extras.append(skill.name);
        }
        QCOMPARE(extras, (QStringList{u"pdf-tools"_s, u"web-research"_s}));

        // The second run sends no further command: the count is still the three of the first.
        QCoro::waitFor(bootstrapper.bootstrapIfNeeded());
        QCOMPARE(lines.size(), 3);
    }

    void pageInstallsUpgradesAndRemovesACatalogSkill()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        TestHome home;
        StandInCli cli(home);
        // The catalog is seeded first and then committed, because git needs files for the first
        // commit and the later edit needs a commit to follow.
        const QString catalog = SkillCatalogService::workingCopy().catalogPath();
        QVERIFY(SkillCatalogService::workingCopy().seedBundledCatalogIfNeeded(catalog));
        QCOMPARE(git(catalog, {u"init"_s, u"-q"_s}), 0);
        QCOMPARE(git(catalog, {u"add"_s, u"-A"_s}), 0);
        QCOMPARE(git(catalog, {u"commit"_s, u"-qm"_s, u"Catalog"_s}), 0);

        CommandExecutor executor;
        OrvaneService service(&executor);
        QStringList successes;
        QStringList errors;
        CoreCommandOperations operations = operationsOver(service, successes, errors);
        SkillsViewModel skills(std::move(operations));
        SkillsPageViewModel page(&skills);
        // True only when the skill is both in the list and shown as trusted, so waiting for it
        // covers the listing and the trust mark together.
        const auto isListed = [&page] {
            const QList<SkillInfo> &skills = page.model()->skills();
            return std::any_of(skills.cbegin(), skills.cend(), [](const SkillInfo &skill) {
                return skill.name == u"web-research"_s && skill.source == u"quorvex-trusted"_s;
            });
        };

        page.pageShown();
        QTRY_VERIFY_WITH_TIMEOUT(page.model()->hasLoadedSkillCatalog() && !page.model()->isLoadingSkillCatalog(), 30000);
        page.installCatalogItem(u"catalog-web-research"_s);
        // The name is set within the call itself, before the event loop runs again, so no waiting
        // is needed here.
        QVERIFY(page.model()->installingCatalogSkillName());
        QTRY_VERIFY_WITH_TIMEOUT(isListed() && !page.model()->installingCatalogSkillName(), 60000);
        // The success report may come a little after the list and the flag have settled.
        QTRY_COMPARE(successes.size(), 1);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));

        // A new catalog commit changes the skill; the page shown again offers its upgrade.
        write(catalog + u"/skills/web-research/SKILL.md"_s,
              read(catalog + u"/skills/web-research/SKILL.md"_s) + "\nAlways cite the date of each source.\n");
        // The -a option takes in the edit because the first commit already tracks the file.
        QCOMPARE(git(catalog, {u"commit"_s, u"-qam"_s, u"Cite dates"_s}), 0);
        // Hiding comes first because a page that is still shown does not read its catalog again.
        page.pageHidden();
        page.pageShown();
        QTRY_VERIFY_WITH_TIMEOUT(page.model()->hasLoadedSkillCatalog() && isListed(), 30000);
        page.presentDetail(u"catalog-web-research"_s);
        SkillDetailCardViewModel &card = *page.detailCard();
        QTRY_VERIFY(card.isUpdateAvailable());
        card.upgrade();
        QVERIFY(card.isUpgrading());
        // The update flag has to fall as well, which shows that the upgrade recorded the new
        // revision.
        QTRY_VERIFY_WITH_TIMEOUT(!card.isUpgrading() && !card.isUpdateAvailable(), 60000);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        // Reads the copy in the home, not the catalog file that was edited above.
        QVERIFY(read(home.filePath(u".orvane/skills/web-research/SKILL.md"_s)).contains("cite the date"));

        // Removal waits for the confirmation; the card stays open and shows the skill as not installed.
        card.requestRemoval();
        QVERIFY(!card.isRemoving());
        card.confirmRemoval();
        // The removal's own report comes after the trust and the list are
        // updated; the upgrade's may come just before or after it.
        QTRY_VERIFY_WITH_TIMEOUT(successes.contains(I18n::format(u"skills.toast.removed"_s, std::nullopt, {u"Web Research"_s})),
                                 60000);
        QVERIFY(!card.isInstalled() && !card.isRemoving());
        QVERIFY(card.isPresented());
        // The first chip names the section, the second the install state.
        QCOMPARE(card.chips().at(1), I18n::t(u"catalog.status.notInstalled"_s));
        QVERIFY(!isListed());
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        // The trust goes with the skill, so a later skill of the same name does not inherit it.
        QVERIFY(!SkillTrustStore::load().contains(u"web-research"_s));
    }
};

// The page's view models are driven without any window, so a core application is enough.
QTEST_GUILESS_MAIN(tst_SkillsEndToEnd)
#include "tst_SkillsEndToEnd.moc"
