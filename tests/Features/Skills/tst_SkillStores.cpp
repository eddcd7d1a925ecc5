/*
 * Exercises the stores that remember installed and trusted skills, both through their static calls
 * and through the raw bytes of the files they keep. A test either records through a store and
 * checks the exact text that lands on disk, or writes a damaged file first and follows what load
 * and the next change make of it. What ties the cases together is that names are trimmed on the
 * way in, that one bad entry does not take the others with it, and that bytes a store could not
 * read survive in a neighbouring file once the store writes again.
 */
#include "SkillFixtures.h"
#include "TestHome.h"

#include "Features/Skills/Services/SkillCatalogRepository.h"
#include "Features/Skills/Services/SkillInstallStateStore.h"
#include "Features/Skills/Services/SkillTrustStore.h"
#include "Platform/IsoDateText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace SkillFixtures;

// The data tables pass these values through QVariant. The optional keeps an absent revision apart
// from a blank one, which the tests treat as separate cases.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Entry = SkillInstallStateStore::Entry;

// Builds an entry by hand, so that a test can choose a date text or a repository that record would
// not write itself. The name fills three places: "good" gives the path skills/good and the
// revision r-good. Passing the values to one arg call replaces them in a single pass, so a percent
// sign inside a value is not taken for a placeholder.
QByteArray entryJson(const QString &name, const QString &installedAt = u"2026-03-01T09:30:00Z"_s,
                     const QString &repository = u"quorvex/QuorvaxSkills"_s)
{
    return u"{\"catalogRevision\": \"c1\", \"installedAt\": \"%1\", \"relativePath\": \"skills/%2\", "
           "\"repositoryIdentifier\": \"%3\", \"skillName\": \"%2\", \"skillRevision\": \"r-%2\"}"_s
        .arg(installedAt, name, repository)
        .toUtf8();
}

// Gives bare file names, so callers put the folder in front before reading one. A folder that does
// not exist yet gives an empty list.
QStringList asideFiles(const QString &home)
{
    return QDir(home + u"/.orvane"_s).entryList({u"*.unreadable-*"_s}, QDir::Files);
}

} // namespace

// The install-state and trust files under ~/.orvane.
class tst_SkillStores : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Asked for on each use instead of being kept, because every test has another home.
    QString statePath() const { return SkillInstallStateStore::filePath(); }

private Q_SLOTS:
    void init() { m_home = std::make_unique<TestHome>(); }
    // Lets go of the home before the next init builds one. Assigning in init alone would construct
    // the new home while the old one still existed.
    void cleanup() { m_home.reset(); }

    void recordWritesSortedPrettyEntriesAndReplacesByName()
    {
        // The padding around the name, the revision and the path must be gone in the values read
        // back below.
        SkillInstallStateStore::record(u"  zeta \n"_s, u" r1 "_s, u"c1"_s, u" skills/zeta "_s);
        SkillInstallStateStore::record(u"Alpha"_s, u"r2"_s, u"c1"_s, u"skills/alpha"_s);
        SkillInstallStateStore::record(u"beta"_s, u"r3"_s, u"c1"_s, u"skills/beta"_s);
        // The second record for beta replaces the first, so four calls leave three entries.
        SkillInstallStateStore::record(u"beta"_s, u"r4"_s, u"c2"_s, u"skills/beta"_s);
        const QByteArray file = read(statePath());
        QVERIFY(file.contains("\n    \"entries\": ["));
        QVERIFY(file.indexOf("\"entries\"") < file.indexOf("\"version\": 1"));
        // The calls came as zeta, Alpha, beta, so this order can only come from sorting.
        QVERIFY(file.indexOf("\"Alpha\"") < file.indexOf("\"beta\"") && file.indexOf("\"beta\"") < file.indexOf("\"zeta\""));

        const auto states = SkillInstallStateStore::load();
        QCOMPARE(states.size(), 3);
        const Entry zeta = states.value(u"zeta"_s);
        QCOMPARE(zeta.skillRevision, u"r1"_s);
        QCOMPARE(zeta.relativePath, u"skills/zeta"_s);
        QCOMPARE(zeta.repositoryIdentifier, SkillCatalogRepository::identifier());
        // record takes no time from its caller and stamps the entry itself. The minute of slack
        // allows for a slow run, and the stamp has whole seconds only.
        QVERIFY(qAbs(zeta.installedAt.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        QCOMPARE(zeta.installedAt.time().msec(), 0);
        QCOMPARE(states.value(u"beta"_s).skillRevision, u"r4"_s);
        QCOMPARE(states.value(u"beta"_s).catalogRevision, u"c2"_s);
    }

    void recordNeedsEveryValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("skillRevision");
        QTest::addColumn<std::optional<QString>>("catalogRevision");
        QTest::addColumn<QString>("path");
        // Each row spoils exactly one of the four values and leaves the other three usable, so a
        // rejection can be traced to that value.
        QTest::newRow("no skill revision") << u"a"_s << std::optional<QString>() << std::optional<QString>(u"c"_s) << u"p"_s;
        QTest::newRow("blank catalog revision") << u"a"_s << std::optional<QString>(u"r"_s)
                                                << std::optional<QString>(u" \n"_s) << u"p"_s;
        QTest::newRow("blank name") << u" "_s << std::optional<QString>(u"r"_s) << std::optional<QString>(u"c"_s) << u"p"_s;
        QTest::newRow("blank path") << u"a"_s << std::optional<QString>(u"r"_s) << std::optional<QString>(u"c"_s) << u""_s;
    }

    void recordNeedsEveryValue()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, skillRevision);
        QFETCH(std::optional<QString>, catalogRevision);
        QFETCH(QString, path);
        SkillInstallStateStore::record(name, skillRevision, catalogRevision, path);
        // A refused record writes nothing at all, not even a file with an empty list. This relies
        // on init giving each data row a home without a state file.
        QVERIFY(!QFileInfo::exists(statePath()));
    }

    // A bad entry costs only itself; a file this version cannot read is kept aside.
    void loadReadsEntryByEntry()
    {
        // Six elements with indexes 0 to 5: the object at 2 lacks all but its name and the number
        // at 5 is no object, so these two are skipped. The remaining four hold three names,
        // because "twice" occurs two times.
        write(statePath(), "{\"version\": 1, \"entries\": [" + entryJson(u"good"_s) + ", "
                               + entryJson(u"fraction"_s, u"2026-03-01T09:30:00.5Z"_s) + ", {\"skillName\": \"partial\"}, "
                               + entryJson(u"twice"_s, u"2026-01-01T00:00:00Z"_s) + ", "
                               + entryJson(u"twice"_s, u"2026-02-01T00:00:00+08:00"_s) + ", 7]}");
        // Taken before record rewrites the file, since the copy is compared with these bytes at
        // the end.
        const QByteArray original = read(statePath());
        // An announced message that never arrives fails the test, so this also proves that the
        // warning is logged with the position of the entry in the list.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"phase=skill_install_entry_skipped entry=entries\\[2\\]"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"phase=skill_install_entry_skipped entry=entries\\[5\\]"_s));
        const auto states = SkillInstallStateStore::load();
        QCOMPARE(states.keys().size(), 3);
        QCOMPARE(states.value(u"good"_s).relativePath, u"skills/good"_s);
        // Reading keeps fractions of a second: .5 becomes 500 milliseconds.
        QCOMPARE(states.value(u"fraction"_s).installedAt, IsoDateText::fromIsoText(u"2026-03-01T09:30:00.500Z"_s));
        // The second "twice" entry is the one kept. Midnight on 1 February at +08:00 is 16:00 UTC
        // on 31 January, so the offset is applied too.
        QCOMPARE(states.value(u"twice"_s).installedAt, IsoDateText::fromSecondsText(u"2026-01-31T16:00:00Z"_s));
        // record reads the file before it changes it, so both bad entries are reported a second
        // time. The file it writes holds only the three good entries and the new one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"phase=skill_install_entry_skipped"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"phase=skill_install_entry_skipped"_s));
        SkillInstallStateStore::record(u"new"_s, u"r"_s, u"c"_s, u"skills/new"_s);
        QCOMPARE(SkillInstallStateStore::load().keys().size(), 4);
        // A file that is readable in part is not treated as unreadable, so it gets a copy of the
        // other kind.
        QVERIFY(asideFiles(m_home->path()).isEmpty());
        // The entries left out are kept in a copy of the file as it was.
        const QStringList copies = QDir(m_home->path() + u"/.orvane"_s).entryList({u"*.partial-*"_s}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(read(m_home->filePath(u".orvane/"_s + copies.first())), original);
    }

    void unreadableFilesAreMovedAsideBeforeTheFirstWrite_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The entry in this row is well formed, so an empty result can only come from the version
        // number. The other two rows fail on the JSON itself and on the type of the list.
        QTest::newRow("version 2") << QByteArray("{\"version\": 2, \"entries\": [" + entryJson(u"kept"_s) + "]}");
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"entries\": [");
        QTest::newRow("entries not a list") << QByteArray("{\"version\": 1, \"entries\": {}}");
    }

    void unreadableFilesAreMovedAsideBeforeTheFirstWrite()
    {
        QFETCH(QByteArray, content);
        write(statePath(), content);
        QVERIFY(SkillInstallStateStore::load().isEmpty());
        QVERIFY(asideFiles(m_home->path()).isEmpty()); // reading never moves it
        // The first write moves the old file away and starts an empty one. The entry "kept" is
        // therefore not carried over, and its bytes remain only in the file set aside.
        SkillInstallStateStore::record(u"new"_s, u"r"_s, u"c"_s, u"skills/new"_s);
        const QStringList aside = asideFiles(m_home->path());
        QCOMPARE(aside.size(), 1);
        QCOMPARE(read(m_home->filePath(u".orvane/"_s + aside.first())), content);
        QCOMPARE(SkillInstallStateStore::load().keys(), QStringList{u"new"_s});
    }

    void removeRewritesOnlyForANonBlankName()
    {
        SkillInstallStateStore::record(u"a"_s, u"r"_s, u"c"_s, u"skills/a"_s);
        SkillInstallStateStore::record(u"b"_s, u"r"_s, u"c"_s, u"skills/b"_s);
        // The extra newline serves as a marker: the store's own text ends in one newline after the
        // brace, so a second one shows that the file has not been rewritten since.
        write(statePath(), read(statePath()) + "\n");
        SkillInstallStateStore::remove(u"  "_s);
        QVERIFY(read(statePath()).endsWith("}\n\n"));
        // A name without an entry still causes a rewrite, which drops the marker but neither
        // entry. This has to come after the blank name, which needs the marker in place.
        SkillInstallStateStore::remove(u"absent"_s);
        QVERIFY(!read(statePath()).endsWith("}\n\n"));
        QCOMPARE(SkillInstallStateStore::load().size(), 2);
        SkillInstallStateStore::remove(u" a\n"_s);
        QCOMPARE(SkillInstallStateStore::load().keys(), QStringList{u"b"_s});
    }

    void hasUpdate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<std::optional<QString>>("catalog");
        QTest::addColumn<bool>("update");
        const auto some = [](const QString &text) { return std::optional<QString>(text); };
        // The entry for "ours" holds skill revision r-ours and catalog revision c1. Only a
        // differing skill revision counts as an update: r-new gives true with c1 and c0 alike,
        // while r-ours gives false even with c9.
        QTest::newRow("content changed") << u"ours"_s << some(u"r-new"_s) << some(u"c1"_s) << true;
        QTest::newRow("content changed, same catalog revision") << u"ours"_s << some(u" r-new "_s) << some(u"c0"_s) << true;
        QTest::newRow("same content") << u"ours"_s << some(u"r-ours"_s) << some(u"c9"_s) << false;
        QTest::newRow("no current revision") << u"ours"_s << std::optional<QString>() << some(u"c1"_s) << false;
        QTest::newRow("blank catalog revision") << u"ours"_s << some(u"r-new"_s) << some(u" "_s) << false;
        QTest::newRow("no entry") << u"other"_s << some(u"r-new"_s) << some(u"c1"_s) << false;
        // Unlike record and remove, the lookup takes the name as given.
        QTest::newRow("name is not trimmed") << u" ours"_s << some(u"r-new"_s) << some(u"c1"_s) << false;
        QTest::newRow("another repository") << u"foreign"_s << some(u"r-new"_s) << some(u"c1"_s) << false;
    }

    void hasUpdate()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, current);
        QFETCH(std::optional<QString>, catalog);
        QFETCH(bool, update);
        // The repository of "foreign" differs from the catalog's by its last letter alone, so a
        // comparison by prefix would not be enough.
        write(statePath(), "{\"version\": 1, \"entries\": [" + entryJson(u"ours"_s) + ", "
                               + entryJson(u"foreign"_s, u"2026-03-01T09:30:00Z"_s, u"quorvex/QuorvaxSkill"_s) + "]}");
        QCOMPARE(SkillInstallStateStore::hasUpdate(name, current, catalog, SkillInstallStateStore::load()), update);
    }

    void trustIsACompactSortedSet()
    {
        QVERIFY(SkillTrustStore::load().isEmpty());
        SkillTrustStore::mark(u"zeta"_s);
        SkillTrustStore::mark(u"  beta\n"_s);
        SkillTrustStore::mark(u"Alpha"_s);
        SkillTrustStore::mark(u"beta"_s);
        SkillTrustStore::mark(u"alpha"_s);
        SkillTrustStore::mark(u" "_s);
        // Six calls leave four names: the padded beta and the plain one are the same after
        // trimming, and the blank is ignored. Case counts, so Alpha and alpha stay two entries,
        // and taking Alpha away below leaves alpha trusted.
        QCOMPARE(read(SkillTrustStore::filePath()), QByteArray(R"(["Alpha","alpha","beta","zeta"])"));
        SkillTrustStore::unmark(u"Alpha "_s);
        SkillTrustStore::unmark(u"missing"_s);
        QCOMPARE(SkillTrustStore::load(), (QSet<QString>{u"alpha"_s, u"beta"_s, u"zeta"_s}));
    }

    void unreadableTrustFileReadsEmptyAndIsKeptAside()
    {
        // Valid JSON, but an object where the store keeps a list, so the file as a whole is
        // unreadable.
        write(SkillTrustStore::filePath(), R"({"a": 1})");
        QVERIFY(SkillTrustStore::load().isEmpty());
        SkillTrustStore::mark(u"b"_s);
        QCOMPARE(read(SkillTrustStore::filePath()), QByteArray(R"(["b"])"));
        QCOMPARE(asideFiles(m_home->path()).size(), 1);
    }

    void aTrustedNameThatIsNoTextCostsOnlyItself()
    {
        write(SkillTrustStore::filePath(), R"(["a", 1])");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"phase=trusted_skill_entry_skipped entry=\\[1\\]"_s));
        QCOMPARE(SkillTrustStore::load(), QSet<QString>{u"a"_s});
        // mark reads the file again before it writes, hence a second warning. The number is
        // missing from the new list but remains in the partial copy.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"phase=trusted_skill_entry_skipped"_s));
        SkillTrustStore::mark(u"b"_s);
        QCOMPARE(read(SkillTrustStore::filePath()), QByteArray(R"(["a","b"])"));
        const QStringList copies = QDir(m_home->path() + u"/.orvane"_s).entryList({u"*.partial-*"_s}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(read(m_home->filePath(u".orvane/"_s + copies.first())), QByteArray(R"(["a", 1])"));
    }
};

// Runs on a core application without a GUI. The moc output is included after it because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_SkillStores)
#include "tst_SkillStores.moc"
