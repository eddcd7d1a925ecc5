/*
 * Follows one working copy of the skill catalog through its states: seeded from the shipped files,
 * replaced by a clone, pulled forward, cut off from its source, deleted and cloned again. The
 * slots must run in the order they stand, since the later ones start from the folder the earlier
 * ones left behind. Home, repository and working copy live from initTestCase() to
 * cleanupTestCase(). sync() runs the actual shell command against a local repository and returns
 * its exit status.
 */
#include "SkillFixtures.h"
#include "TestHome.h"

#include "Core/Install/BundledResources.h"
#include "Features/Skills/Services/SkillCatalogRepository.h"
#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/Services/SkillContentRevision.h"
#include "Features/Skills/Services/SkillInstallStateStore.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace SkillFixtures;

namespace {

// A catalog that can't be read gives the same empty result as a name that isn't in it.
std::optional<SkillCatalogItem> catalogItem(const QString &catalog, const QString &name)
{
    const auto items = SkillCatalogService::readCatalog(catalog);
    for (const SkillCatalogItem &item : items.value_or(QList<SkillCatalogItem>())) {
        if (item.name == name)
            return item;
    }
    return std::nullopt;
}

} // namespace

// The working copy's life: seeded from the shipped catalog, replaced by a
// clone of the catalog repository, pulled forward; and its revisions.
class tst_SkillCatalogWorkingCopy : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TestHome> m_home;
    CatalogRepository m_repository;

    QString catalog() const { return SkillCatalogService::workingCopy().catalogPath(); }
    // The address goes through the environment, and sync() builds its command anew on each call,
    // so a change takes effect at the next sync.
    void pointAtRepository(const QString &url) { qputenv(SkillCatalogRepository::urlEnvironmentVariable, url.toUtf8()); }
    int sync() const { return shell(SkillCatalogService::workingCopy().syncCommand(catalog())); }

private Q_SLOTS:
    // The repository is made from the shipped catalog, so the seeded copy and the first clone hold
    // the same five skills.
    void initTestCase()
    {
        m_home = std::make_unique<TestHome>();
        BundledResources::setDirectoryOverride(QStringLiteral(ZORVATH_SOURCE_DIR "/resources"));
        m_repository.create(m_dir.path(), shippedCatalog());
        pointAtRepository(m_repository.url());
    }

    void cleanupTestCase()
    {
        qunsetenv(SkillCatalogRepository::urlEnvironmentVariable);
        BundledResources::clearDirectoryOverride();
        m_home.reset();
    }

    // Only the first call seeds; the second finds the copy and returns false. Without a .git
    // folder the revision is the content digest, 64 characters long.
    void seededCopyIsRevisedByItsContent()
    {
        QVERIFY(SkillCatalogService::workingCopy().seedBundledCatalogIfNeeded(catalog()));
        QVERIFY(!SkillCatalogService::workingCopy().seedBundledCatalogIfNeeded(catalog()));
        QVERIFY(QFileInfo(catalog() + u"/skills/pdf-tools/SKILL.md"_s).isWritable());
        const auto revision = QCoro::waitFor(SkillCatalogService::catalogRevision(catalog()));
        QVERIFY(revision);
        QCOMPARE(revision->size(), 64);
        QCOMPARE(revision, SkillContentRevision::digest(shippedCatalog()));
    }

    // A clone that fails must leave the seeded files whole and no .git behind. The good address is
    // put back for the slots that follow.
    void offlineRefreshKeepsTheSeededCopy()
    {
        pointAtRepository(QUrl::fromLocalFile(m_dir.filePath(u"missing.git"_s)).toString());
        QVERIFY(sync() != 0);
        pointAtRepository(m_repository.url());
        QVERIFY(QFileInfo::exists(catalog() + u"/skills/pdf-tools/SKILL.md"_s));
        QVERIFY(!QFileInfo::exists(catalog() + u"/.git"_s));
        QVERIFY(SkillCatalogService::readCatalog(catalog())->size() == 5);
    }

    // Once the copy is a clone, its revision is the 40-character commit hash and no longer the
    // digest.
    void refreshClonesAndTheRevisionIsTheCommit()
    {
        QCOMPARE(sync(), 0);
        QVERIFY(QFileInfo(catalog() + u"/.git"_s).isDir());
        const auto revision = QCoro::waitFor(SkillCatalogService::catalogRevision(catalog()));
        QCOMPARE(revision, std::optional<QString>(m_repository.head()));
        QCOMPARE(revision->size(), 40);
    }

    // One commit touches pdf-tools alone: the catalog's revision and that skill's change, while
    // web-research keeps its own.
    void newCommitChangesOnlyThatSkillsRevision()
    {
        const SkillCatalogItem pdf = *catalogItem(catalog(), u"pdf-tools"_s);
        const SkillCatalogItem web = *catalogItem(catalog(), u"web-research"_s);
        const auto pdfBefore = QCoro::waitFor(SkillCatalogService::skillRevision(pdf, catalog()));
        const auto webBefore = QCoro::waitFor(SkillCatalogService::skillRevision(web, catalog()));
        const auto catalogBefore = SkillCatalogService::readCatalogRevision(catalog());
        SkillInstallStateStore::record(pdf.name, pdfBefore, catalogBefore, pdf.relativePath);

        write(m_repository.work + u"/skills/pdf-tools/SKILL.md"_s,
              read(m_repository.work + u"/skills/pdf-tools/SKILL.md"_s) + "\nNow also compresses files.\n");
        m_repository.commitAll();
        QCOMPARE(sync(), 0);

        const auto catalogAfter = SkillCatalogService::readCatalogRevision(catalog());
        QCOMPARE(catalogAfter, std::optional<QString>(m_repository.head()));
        QVERIFY(catalogAfter != catalogBefore);
        const auto pdfAfter = QCoro::waitFor(SkillCatalogService::skillRevision(pdf, catalog()));
        QVERIFY(pdfAfter && pdfAfter != pdfBefore);
        QCOMPARE(QCoro::waitFor(SkillCatalogService::skillRevision(web, catalog())), webBefore);
        const auto states = SkillInstallStateStore::load();
        QVERIFY(SkillInstallStateStore::hasUpdate(pdf.name, pdfAfter, catalogAfter, states));
        // The catalog revision has moved on in both calls, so it is the skill's own revision that
        // decides whether there is an update.
        QVERIFY(!SkillInstallStateStore::hasUpdate(pdf.name, pdfBefore, catalogAfter, states));
    }

    // Moving the bare repository away takes the place of a lost connection. It is renamed back
    // before the last checks, and the next slot clones from it.
    void offlinePullKeepsTheClone()
    {
        const QString head = m_repository.head();
        const QString away = m_dir.filePath(u"away.git"_s);
        QVERIFY(QDir().rename(m_repository.bare, away));
        QVERIFY(sync() != 0);
        QVERIFY(QDir().rename(away, m_repository.bare));
        QCOMPARE(SkillCatalogService::readCatalogRevision(catalog()), std::optional<QString>(head));
        QCOMPARE(SkillCatalogService::readCatalog(catalog())->size(), 5);
    }

    // Syncing needs no seeded copy to start from: with the folder gone, the same command clones.
    void missingWorkingCopyIsCloned()
    {
        QDir(catalog()).removeRecursively();
        QCOMPARE(sync(), 0);
        QCOMPARE(SkillCatalogService::readCatalogRevision(catalog()), std::optional<QString>(m_repository.head()));
    }
};

QTEST_GUILESS_MAIN(tst_SkillCatalogWorkingCopy)
#include "tst_SkillCatalogWorkingCopy.moc"
