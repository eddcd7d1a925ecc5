/*
 * Drives SkillsViewModel through its coroutines with a fake runner in place of the shell, which
 * records command lines and answers them at once or holds them until the test lets them go. The
 * tests compare exact commands, timeouts, the skills shown and the messages sent to the two
 * callbacks. Trust and install records go through static stores, so every test gets a new home
 * before its model is made. Tests of overlapping commands finish the held ones in a chosen order;
 * a held index is a position among those still out, so it shifts down when an earlier one
 * finishes.
 */
#include "FakeCatalogCore.h"
#include "FileSizeLimit.h"
#include "SkillFixtures.h"
#include "TestHome.h"

#include "Core/Install/BundledResources.h"
#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/Services/SkillInstallStateStore.h"
#include "Features/Skills/Services/SkillTrustStore.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace SkillFixtures;

namespace {

// Strips terminal colour codes such as ESC[32m. A shell pipeline returns the status of its last
// command, here sed, so a failure further left would not show in the exit code; that is why the
// changing commands echo a sentinel after &&.
const QString sed = u" | sed 's/\\x1b\\[[0-9;]*m//g'"_s;
const QString listLine = u"orvane skills list 2>&1"_s + sed;

// Builds a four-cell line in the form the parser reads. The description is fixed, as no test here
// looks at it.
QString row(const QString &status, const QString &name, const QString &source)
{
    return u"│ %1 │ %2 │ text │ %3 │"_s.arg(status, name, source);
}

// Messages about such an item use its plain name, as in "one installed.", while a catalog entry
// may read "Pdf Tools".
SkillCatalogItem catalogItem(const QString &name)
{
    SkillCatalogItem item;
    item.id = item.name = name;
    item.relativePath = u"skills/"_s + name;
    return item;
}

} // namespace

// The skills view model against a fake core runner.
class tst_SkillsViewModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TestHome> m_home;
    FakeCatalogCore m_core;
    // Already in shell quotes: the match on "skills' add" further down relies on the closing
    // quote, and the expected commands add none around it.
    QString m_skillsProgram;
    QStringList m_successes;
    QStringList m_errors;
    // Declared last and so destroyed first: its callbacks write to the message lists above.
    std::unique_ptr<SkillsViewModel> m_model;

    // Escapes inner quotes only; the caller adds the outer pair. Each ' becomes '\'' which closes
    // the string, adds a literal quote and opens it again.
    QString quotedCatalog() const { return QString(SkillCatalogService::workingCopy().catalogPath()).replace(u"'"_s, u"'\\''"_s); }
    // Keeps the order of the model, so comparing the result checks the sorting along with the
    // sources.
    QStringList names() const
    {
        QStringList all;
        for (const SkillInfo &skill : m_model->skills())
            all.append(skill.name + u'@' + skill.source);
        return all;
    }

private Q_SLOTS:
    void init()
    {
        // Must come first: the skills program is installed under this home, and the stores must
        // not see records left by the test before.
        m_home = std::make_unique<TestHome>();
        m_skillsProgram = installSkillsProgram();
        BundledResources::setDirectoryOverride(QStringLiteral(ZORVATH_SOURCE_DIR "/resources"));
        // Drops the calls, answers and holds of the previous test, including answers that captured
        // its local variables by reference.
        m_core = FakeCatalogCore();
        m_successes.clear();
        m_errors.clear();
        CoreCommandOperations operations;
        // Taken after the reset above. Answers and holds that a test sets on m_core later still
        // take effect through this runner.
        operations.runCommand = m_core.runner();
        operations.showSuccess = [this](const QString &message) { m_successes.append(message); };
        operations.showError = [this](const QString &message) { m_errors.append(message); };
        m_model = std::make_unique<SkillsViewModel>(std::move(operations));
    }

    void cleanup()
    {
        // Undoes init() in reverse, so that the model is gone before the resources and the home it
        // works with.
        m_model.reset();
        BundledResources::clearDirectoryOverride();
        m_home.reset();
    }

    void listingAppliesTrustAndSorts()
    {
        SkillTrustStore::mark(u"web-search"_s);
        SkillTrustStore::mark(u"mine"_s);
        m_core.answer = [](const QString &line) {
            // Everything but the listing fails with no output, which the removal further down
            // relies on.
            if (line != listLine)
                return ShellResult{QString(), 1};
            return ShellResult{u"Skills (3/4 ready)\n"_s
                                   + QStringList{row(u"✗ missing"_s, u"alpha"_s, u"orvane-extra"_s),
                                                 row(u"✓ ready"_s, u"web-search"_s, u"orvane-bundled"_s),
                                                 row(u"✓ ready"_s, u"mine"_s, u"orvane-workspace"_s),
                                                 row(u"✓ ready"_s, u"Beta"_s, u"orvane-extra"_s)}
                                         .join(u'\n'),
                               0};
        };
        QCoro::waitFor(m_model->loadSkills());
        QCOMPARE(m_core.calls.first().line, listLine);
        QCOMPARE(m_core.calls.first().timeout, 30.0);
        // Ready skills come first, by name, and the missing alpha goes last. Trust replaces the
        // source of mine, but the bundled web-search keeps its own although it is marked too.
        QCOMPARE(names(), (QStringList{u"Beta@orvane-extra"_s, u"mine@quorvex-trusted"_s, u"web-search@orvane-bundled"_s,
                                       u"alpha@orvane-extra"_s}));
        QCOMPARE(m_model->skillsSummary(), (SkillsSummary{3, 4}));
        QVERIFY(!SkillsViewModel::canRemoveSkill(m_model->skills().at(2)));

        // The trusted skill the core keeps in the workspace is removed there, not globally.
        m_core.calls.clear();
        // Index 1 is mine. Its shown source is now the trusted one, so the model must still know
        // the workspace origin to leave out -g.
        QCoro::waitFor(m_model->removeSkill(m_model->skills().at(1)));
        QCOMPARE(m_core.calls.first().line, u"("_s + m_skillsProgram + u" remove 'mine' -y 2>&1 && echo "
                                            "__ORVANE_SKILL_REMOVE_OK__)"_s + sed);
        QCOMPARE(m_core.calls.first().timeout, 120.0);
        // The command gave no output, so there is no text to quote and the message falls back to
        // "Unknown error".
        QCOMPARE(m_errors, QStringList{u"Could not remove mine: Unknown error"_s});
        // A failed removal must leave the trust mark, since the skill is still installed.
        QVERIFY(SkillTrustStore::load().contains(u"mine"_s));

        m_core.calls.clear();
        // Index 2 is the bundled web-search: it is refused before any command runs.
        QCoro::waitFor(m_model->removeSkill(m_model->skills().at(2)));
        QVERIFY(m_core.calls.isEmpty());
        QCOMPARE(m_errors.last(), u"Skills that come with the core cannot be removed."_s);
    }

    // After a removal the app lists again while an older listing may still be
    // out: the older one, landing last, must not bring the removed skill back.
    void anOlderListingLandingLastIsDropped()
    {
        m_core.hold = FakeCatalogCore::everyLine;
        // A QCoro task runs at once up to its first suspension, so both commands are out before
        // either is awaited: the older is held at 0, the newer at 1.
        QCoro::Task<> older = m_model->loadSkills();
        QCoro::Task<> newer = m_model->loadSkills();
        QCOMPARE(m_core.heldCount(), 2);
        m_core.finishHeld(1, ShellResult{u"Skills (1/1 ready)\n"_s + row(u"✓ ready"_s, u"kept"_s, u"orvane-extra"_s), 0});
        QCoro::waitFor(std::move(newer));
        // The loading state follows the newest request, so it ends here although the older listing
        // is still out.
        QVERIFY(!m_model->isLoadingSkills());
        // The older listing is now the only one held, hence index 0. Neither its extra skill nor
        // its 2/2 may replace what the newer one brought.
        m_core.finishHeld(0, ShellResult{u"Skills (2/2 ready)\n"_s
                                             + QStringList{row(u"✓ ready"_s, u"kept"_s, u"orvane-extra"_s),
                                                           row(u"✓ ready"_s, u"removed"_s, u"orvane-extra"_s)}
                                                   .join(u'\n'),
                                         0});
        QCoro::waitFor(std::move(older));
        QCOMPARE(names(), QStringList{u"kept@orvane-extra"_s});
        QCOMPARE(m_model->skillsSummary(), (SkillsSummary{1, 1}));
    }

    // A listing that overlaps a removal may catch the core half way (here: no
    // skills at all); whichever lands first, and whether the removal works,
    // only a listing taken after the removal is shown.
    void aListingOverlappingARemovalIsNotShown_data()
    {
        QTest::addColumn<bool>("listingLandsFirst");
        QTest::addColumn<bool>("removed");
        QTest::newRow("listing lands first, removed") << true << true;
        QTest::newRow("listing lands first, removal fails") << true << false;
        QTest::newRow("removal ends first, removed") << false << true;
        QTest::newRow("removal ends first, it fails") << false << false;
    }

    void aListingOverlappingARemovalIsNotShown()
    {
        QFETCH(bool, listingLandsFirst);
        QFETCH(bool, removed);
        const QString kept = row(u"✓ ready"_s, u"kept"_s, u"orvane-extra"_s);
        const QString gone = row(u"✓ ready"_s, u"gone"_s, u"orvane-extra"_s);
        // Captures locals by reference, so no command may still be running when the test returns;
        // both tasks are awaited at the end.
        m_core.answer = [&](const QString &) { return ShellResult{u"Skills (2/2 ready)\n"_s + kept + u'\n' + gone, 0}; };
        QCoro::waitFor(m_model->loadSkills());
        const QStringList before{u"gone@orvane-extra"_s, u"kept@orvane-extra"_s};
        QCOMPARE(names(), before);

        m_core.hold = FakeCatalogCore::everyLine;
        QCoro::Task<> listing = m_model->loadSkills();
        // Index 0 is gone, as the names sort it before kept. The removal is held at 1, behind the
        // listing.
        QCoro::Task<> removal = m_model->removeSkill(m_model->skills().at(0));
        QCOMPARE(m_core.heldCount(), 2);
        const ShellResult halfWay{u"Skills (0/0 ready)\n"_s, 0};
        // The exit code is 0 in both cases; only the sentinel in the output makes it a success, so
        // "busy" counts as a failure.
        const ShellResult removalAnswer{removed ? u"__ORVANE_SKILL_REMOVE_OK__"_s : u"busy"_s, 0};
        if (listingLandsFirst) {
            m_core.finishHeld(0, halfWay);
            // Index 0 again: with the listing finished, the removal has moved up. In the other
            // branch the removal goes first from 1 and the listing stays at 0.
            m_core.finishHeld(0, removalAnswer);
        } else {
            m_core.finishHeld(1, removalAnswer);
            m_core.finishHeld(0, halfWay);
        }
        // What lists again runs after the removal, and nothing was shown yet.
        QTRY_VERIFY(m_core.heldCount() > 0);
        QCOMPARE(m_core.calls.last().line, listLine);
        // The overlapping listing held no skills, so showing it would have emptied this list.
        QCOMPARE(names(), before);
        QVERIFY(m_model->isLoadingSkills());

        // Set before the hold is lifted, so that the next listings describe the core after the
        // removal: one skill if it worked, still two if it failed.
        m_core.answer = [&](const QString &) {
            return ShellResult{removed ? u"Skills (1/1 ready)\n"_s + kept : u"Skills (2/2 ready)\n"_s + kept + u'\n' + gone, 0};
        };
        // Lifted before the release, or a follow-up command would be held in turn and the waits
        // below would not end.
        m_core.hold = FakeCatalogCore::noLine;
        m_core.releaseHeld();
        QCoro::waitFor(std::move(removal));
        QCoro::waitFor(std::move(listing));
        QCOMPARE(names(), removed ? QStringList{u"kept@orvane-extra"_s} : before);
        QVERIFY(!m_model->isLoadingSkills());
    }

    // The removal's own listing lands while an upgrade still runs: its report
    // waits for a list taken once both are done.
    void aRemovalsReportWaitsForAnUpgradeRunningAlongside()
    {
        const QString kept = row(u"✓ ready"_s, u"kept"_s, u"orvane-extra"_s);
        m_core.answer = [&](const QString &) {
            return ShellResult{u"Skills (2/2 ready)\n"_s + kept + u'\n' + row(u"✓ ready"_s, u"gone"_s, u"orvane-extra"_s), 0};
        };
        QCoro::waitFor(m_model->loadSkills());
        const QStringList before = names();

        m_core.hold = FakeCatalogCore::everyLine;
        QCoro::Task<> removal = m_model->removeSkill(m_model->skills().at(0));
        // Starts while the removal is still held: the removal sits at 0 and the upgrade at 1.
        QCoro::Task<> upgrade = m_model->upgradeCatalogSkill(catalogItem(u"kept"_s));
        m_core.finishHeld(0, ShellResult{u"__ORVANE_SKILL_REMOVE_OK__"_s, 0});
        // The upgrade has moved to 0, and the removal's own listing joins it at 1. That listing
        // starts only once the event loop resumes the removal, so the count has to be polled.
        QTRY_COMPARE(m_core.heldCount(), 2);
        // This listing was taken during the upgrade, so it must neither empty the list nor let the
        // removal report success.
        m_core.finishHeld(1, ShellResult{u"Skills (0/0 ready)\n"_s, 0});
        QCOMPARE(names(), before);
        QVERIFY(m_successes.isEmpty());

        m_core.answer = [&](const QString &) { return ShellResult{u"Skills (1/1 ready)\n"_s + kept, 0}; };
        m_core.hold = FakeCatalogCore::noLine;
        // Ends the upgrade, the last change still running. With the hold lifted, the listing that
        // follows is answered directly and both reports can go out.
        m_core.finishHeld(0, ShellResult{u"__ORVANE_SKILL_UPGRADE_OK__"_s, 0});
        QCoro::waitFor(std::move(upgrade));
        QCoro::waitFor(std::move(removal));
        // The source of kept has changed because a successful upgrade marks the skill as trusted.
        QCOMPARE(names(), QStringList{u"kept@quorvex-trusted"_s});
        QCOMPARE(m_successes.size(), 2);
        QCOMPARE(m_successes.last(), u"gone removed."_s);
        QVERIFY(m_errors.isEmpty());
    }

    void removalSucceedsWithItsSentinel()
    {
        // The quote in the name tests the shell quoting: it's has to reach the command as
        // 'it'\''s'.
        SkillTrustStore::mark(u"it's"_s);
        SkillInstallStateStore::record(u"it's"_s, u"r"_s, u"c"_s, u"skills/its"_s);
        m_core.answer = [](const QString &line) {
            // The sentinel follows other output here, so it need not be the whole answer.
            return ShellResult{line == listLine ? QString() : u"✓ Removed\n__ORVANE_SKILL_REMOVE_OK__"_s, 0};
        };
        // The skill is built by hand, without a listing. It is shown as trusted but comes from
        // orvane-extra rather than the workspace, so the command carries -g.
        QCoro::waitFor(m_model->removeSkill({QUuid::createUuid(), u"it's"_s, SkillStatus::Ready, {}, u"quorvex-trusted"_s,
                                             u"orvane-extra"_s}));
        QCOMPARE(m_core.calls.first().line, u"("_s + m_skillsProgram + u" remove 'it'\\''s' -g -y 2>&1 && echo "
                                            "__ORVANE_SKILL_REMOVE_OK__)"_s + sed);
        QCOMPARE(m_successes, QStringList{u"it's removed."_s});
        // Success clears both the trust mark and the install record; a leftover mark would make a
        // later skill of the same name look trusted.
        QVERIFY(SkillTrustStore::load().isEmpty());
        QVERIFY(m_model->skillInstallStates().isEmpty());
        QVERIFY(!m_model->removingSkillName());
    }

    // A removal whose trust list cannot be written says so, keeps the change
    // and writes it with the next one once the disk has room again.
    void aTrustChangeThatCannotBeSavedIsKeptForTheNext()
    {
        SkillTrustStore::mark(u"first-trusted-skill"_s);
        SkillTrustStore::mark(u"second-trusted-skill"_s);
        m_core.answer = [](const QString &line) {
            return ShellResult{line == listLine ? QString() : u"__ORVANE_SKILL_REMOVE_OK__"_s, 0};
        };
        // Both spies must be connected before the first removal, as they count only signals sent
        // after that.
        QSignalSpy failed(m_model.get(), &SkillsViewModel::trustSaveFailed);
        QSignalSpy saved(m_model.get(), &SkillsViewModel::trustSaved);
        const auto remove = [this](const QString &name) {
            QCoro::waitFor(m_model->removeSkill({QUuid::createUuid(), name, SkillStatus::Ready, {}, u"quorvex-trusted"_s,
                                                 u"orvane-extra"_s}));
        };
        {
            // The limit ends with this block, so the first removal cannot write its trust list and
            // the second can.
            FileSizeLimit full(4);
            remove(u"first-trusted-skill"_s);
        }
        QCOMPARE(failed.count(), 1);
        // The failed write must leave the stored list as it was, with both names, not cut short.
        QCOMPARE(SkillTrustStore::load().size(), 2);

        remove(u"second-trusted-skill"_s);
        QCOMPARE(saved.count(), 1);
        // Writing the second change alone would leave first-trusted-skill on disk; an empty list
        // proves that the earlier change went along.
        QVERIFY(SkillTrustStore::load().isEmpty());
    }

    void catalogInstallAndUpgrade()
    {
        QCoro::waitFor(m_model->loadSkillMarket(false));
        // The five entries come from the bundled resources that init() points to, so no network
        // command is needed.
        QCOMPARE(m_model->skillCatalog().size(), 5);
        QCOMPARE(m_core.lines(), QStringList{listLine}); // seeded: no sync
        QVERIFY(m_model->skillCatalogRevision());
        // Held by value, so it stays valid whatever the model does to its catalog during the
        // install.
        const SkillCatalogItem pdf = m_model->skillCatalog().at(1);

        m_core.calls.clear();
        m_core.answer = [](const QString &line) {
            // Upgrades run the same add command, so this answers them with the install sentinel as
            // well.
            return ShellResult{line.contains(u"skills' add"_s) ? u"ok\n__ORVANE_SKILL_INSTALL_OK__"_s : QString(), 0};
        };
        QCoro::waitFor(m_model->installCatalogSkill(pdf));
        QCOMPARE(m_core.calls.first().line,
                 u"("_s + m_skillsProgram + u" add '"_s + quotedCatalog()
                     + u"' --skill 'pdf-tools' -g -y 2>&1 && echo __ORVANE_SKILL_INSTALL_OK__)"_s + sed);
        QCOMPARE(m_core.calls.first().timeout, 180.0);
        QCOMPARE(m_successes, QStringList{u"Pdf Tools installed."_s});
        QVERIFY(SkillTrustStore::load().contains(u"pdf-tools"_s));
        // The record keeps the revision of the catalog as a whole and that of the skill itself,
        // read from the working copy.
        const auto entry = m_model->skillInstallStates().value(u"pdf-tools"_s);
        QCOMPARE(entry.catalogRevision, *m_model->skillCatalogRevision());
        QCOMPARE(entry.skillRevision, SkillCatalogService::readSkillRevision(pdf, SkillCatalogService::workingCopy().catalogPath()));

        // The upgrade's own sentinel: the install's does not count.
        m_core.calls.clear();
        QCoro::waitFor(m_model->upgradeCatalogSkill(pdf));
        QVERIFY(m_core.calls.first().line.endsWith(u"&& echo __ORVANE_SKILL_UPGRADE_OK__)"_s + sed));
        // Without its own sentinel the upgrade fails, and the error quotes the full output.
        QCOMPARE(m_errors, QStringList{u"Could not update Pdf Tools: ok\n__ORVANE_SKILL_INSTALL_OK__"_s});
        // A failed upgrade changes nothing, so no new listing follows it.
        QCOMPARE(m_core.calls.size(), 1);
    }

    void aSecondInstallIsIgnoredButAnUpgradeRunsAlongside()
    {
        m_core.hold = FakeCatalogCore::everyLine;
        // One answer serves both commands: the install finds its sentinel and succeeds, while the
        // upgrade misses its own and fails.
        m_core.answer = [](const QString &) { return ShellResult{u"__ORVANE_SKILL_INSTALL_OK__"_s, 0}; };
        auto first = m_model->installCatalogSkill(catalogItem(u"one"_s));
        QCOMPARE(m_model->installingCatalogSkillNameText(), u"one"_s);
        // Returns without running a command while one is being installed. Were it to run one, the
        // hold would keep this wait from ending.
        QCoro::waitFor(m_model->installCatalogSkill(catalogItem(u"two"_s)));
        auto upgrade = m_model->upgradeCatalogSkill(catalogItem(u"three"_s));
        QCOMPARE(m_model->upgradingCatalogSkillNameText(), u"three"_s);
        // The two held commands are the install of one and the upgrade of three; two never got
        // that far.
        QCOMPARE(m_core.heldCount(), 2);
        m_core.hold = FakeCatalogCore::noLine;
        m_core.releaseHeld();
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(upgrade));
        QVERIFY(!m_model->installingCatalogSkillName() && !m_model->upgradingCatalogSkillName());
        QCOMPARE(m_successes, QStringList{u"one installed."_s});
        QCOMPARE(m_errors, QStringList{u"Could not update three: __ORVANE_SKILL_INSTALL_OK__"_s});
        // No catalog and so no revision: trusted, but nothing recorded.
        QVERIFY(SkillTrustStore::load().contains(u"one"_s));
        QVERIFY(SkillInstallStateStore::load().isEmpty());
    }

    void manualInstall()
    {
        // A value with a leading dash could be taken for an option by the program it is passed to,
        // so it is refused before any command runs.
        QVERIFY(!QCoro::waitFor(m_model->installManualSkill(u"--upload-pack=x"_s)));
        QVERIFY(m_core.calls.isEmpty());
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(!QCoro::waitFor(m_model->installManualSkill(u"  "_s)));
        QCOMPARE(m_errors.last(), u"Repository is required."_s);

        m_core.answer = [](const QString &line) {
            return ShellResult{line == listLine ? QString() : u"__ORVANE_MANUAL_SKILL_INSTALL_OK__"_s, 0};
        };
        // Blanks around the input are trimmed, and the short owner/name form is expanded to a full
        // GitHub address.
        QVERIFY(QCoro::waitFor(m_model->installManualSkill(u" someone/tools "_s)));
        QCOMPARE(m_core.calls.first().line,
                 u"("_s + m_skillsProgram
                     + u" add 'https://github.com/someone/tools' -g -y 2>&1 && echo __ORVANE_MANUAL_SKILL_INSTALL_OK__)"_s + sed);
        QCOMPARE(m_core.calls.first().timeout, 180.0);
        QCOMPARE(m_successes, QStringList{u"Skill installed."_s});
        // Unlike an install from the catalog, a manual one adds no trust mark.
        QVERIFY(SkillTrustStore::load().isEmpty());
        QVERIFY(!m_model->isInstallingManualSkill());
    }

    void withoutTheCoresSkillsProgramNothingRunsAndTheErrorSaysWhatToDo()
    {
        // Takes away the program that init() installed; the model looks for it again with each
        // action, so removing it now is enough.
        QVERIFY(QFile::remove(m_home->filePath(u".npm-global/bin/skills"_s)));
        QCoro::waitFor(m_model->installCatalogSkill(catalogItem(u"one"_s)));
        QVERIFY(!QCoro::waitFor(m_model->installManualSkill(u"someone/tools"_s)));
        QCoro::waitFor(m_model->removeSkill({QUuid::createUuid(), u"one"_s, SkillStatus::Ready, {}, u"orvane-extra"_s,
                                             u"orvane-extra"_s}));
        QVERIFY(m_core.calls.isEmpty());
        const QString missing = u"The core's skills program was not found: update the core."_s;
        QCOMPARE(m_errors, (QStringList{missing, missing, missing}));
        // The early return must not leave a busy state behind, or later actions would be turned
        // away.
        QVERIFY(!m_model->installingCatalogSkillName() && !m_model->isInstallingManualSkill()
                && !m_model->removingSkillName());
    }

    void forcedRefreshThatFailsKeepsTheCatalog()
    {
        QCoro::waitFor(m_model->loadSkillMarket(false));
        QCOMPARE(m_model->skillCatalog().size(), 5);
        m_core.calls.clear();
        m_core.answer = [](const QString &line) {
            // The exit code is 0, yet the missing sentinel makes the sync fail, and its output
            // becomes the error text.
            return ShellResult{line == listLine ? QString() : u"fatal: could not read from remote"_s, 0};
        };
        QCoro::waitFor(m_model->loadSkillMarket(true));
        // One sync and one listing: the installed skills are listed even when the sync fails.
        QCOMPARE(m_core.calls.size(), 2);
        QCOMPARE(m_core.calls.first().timeout, 120.0);
        QVERIFY(m_core.calls.first().line.endsWith(u" && echo __ORVANE_SKILL_SYNC_OK__) 2>&1"_s + sed));
        QCOMPARE(m_model->skillCatalogErrorText(), u"fatal: could not read from remote"_s);
        QCOMPARE(m_model->skillCatalog().size(), 5);
        QVERIFY(m_model->hasLoadedSkillCatalog());
        QVERIFY(!m_model->isLoadingSkillCatalog());
        QVERIFY(m_successes.isEmpty());

        m_core.answer = [](const QString &line) {
            return ShellResult{line == listLine ? QString() : u"__ORVANE_SKILL_SYNC_OK__"_s, 0};
        };
        QCoro::waitFor(m_model->loadSkillMarket(true));
        // A sync that works clears the error of the one before, and because it was asked for it
        // also reports success.
        QVERIFY(!m_model->skillCatalogError());
        QCOMPARE(m_successes, QStringList{u"Skill catalog updated."_s});

        // Once loaded, a plain load only lists.
        m_core.calls.clear();
        QCoro::waitFor(m_model->loadSkillMarket(false));
        QCOMPARE(m_core.lines(), QStringList{listLine});
    }

    void firstLoadWithoutSeedClonesQuietly()
    {
        // This directory is never created, so there is no bundled catalog to start from and the
        // first load has to fetch one.
        BundledResources::setDirectoryOverride(m_dir.filePath(u"no resources"_s));
        m_core.answer = [](const QString &line) {
            return ShellResult{line == listLine ? QString() : u"__ORVANE_SKILL_SYNC_OK__"_s, 0};
        };
        QCoro::waitFor(m_model->loadSkillMarket(false));
        QCOMPARE(m_core.calls.size(), 2);
        QVERIFY(m_core.calls.first().line.startsWith(u"(mkdir -p "_s));
        // The load was not forced, so it stays silent even though the sync succeeded.
        QVERIFY(m_successes.isEmpty());
        // The fake core only prints the sentinel and writes no files, so there is nothing to read
        // into the catalog.
        QVERIFY(m_model->skillCatalog().isEmpty());
    }
};

// Sets up a QCoreApplication, which gives the coroutines their event loop without needing a
// display.
QTEST_GUILESS_MAIN(tst_SkillsViewModel)
#include "tst_SkillsViewModel.moc"
