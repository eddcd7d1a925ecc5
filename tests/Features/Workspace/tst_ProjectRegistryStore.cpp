// The project registry file: what reads, what does not, that a file which
// is no registry is kept aside instead of being written over, and that a bad
// entry costs only itself.
#include "Features/Workspace/ProjectRegistryStore.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A complete record that loads as it stands; tests change or remove one member to get the case
// they need. It has no `lastIndexedAt`, which is optional.
QJsonObject projectObject(const QString &id, const QString &name)
{
    return {{u"id"_s, id},
            {u"displayName"_s, name},
            {u"rootPath"_s, u"/work/"_s + name},
            {u"createdAt"_s, u"2025-01-31T09:15:00Z"_s},
            {u"lastOpenedAt"_s, u"2025-02-01T10:00:00Z"_s},
            {u"indexVersion"_s, 1},
            {u"indexStatus"_s, u"ready"_s}};
}

// A complete binding. Both ids are the caller's, so a test has to pass the id of a project it also
// writes.
QJsonObject bindingObject(const QString &agentId, const QString &projectId)
{
    return {{u"agentId"_s, agentId},
            {u"projectId"_s, projectId},
            {u"isCollapsed"_s, false},
            {u"sortOrder"_s, 0},
            {u"lastOpenedAt"_s, u"2025-02-01T10:00:00Z"_s}};
}

const QString firstId = u"6F1D3C1A-0B52-4E0F-9D63-3B7A9B2C5E10"_s;
const QString secondId = u"0A7E5B2C-1111-4E0F-9D63-3B7A9B2C5E11"_s;

} // namespace

// Most tests write the JSON by hand and read it through the store, or save through the store and
// read the raw JSON, so a mistake made alike in reading and writing cannot hide itself.
class tst_ProjectRegistryStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    QString registryPath() const { return m_home->filePath(u"registry/projects.json"_s); }

    // Writes past the store, so a test can also set up documents that the store itself would not
    // produce.
    void writeRegistry(const QJsonObject &document) const
    {
        m_home->writeFile(u"registry/projects.json"_s, QJsonDocument(document).toJson());
    }

    // Finds the copies by their prefix, since the rest of the name is chosen by the store. Copies
    // made for single bad entries have another prefix and are not counted here.
    QStringList setAside() const
    {
        return QDir(m_home->filePath(u"registry"_s)).entryList({u"projects.json.corrupt-*"_s}, QDir::Files);
    }

private Q_SLOTS:
    // Qt Test calls this before every test and every data row, so each row starts with an empty
    // home and no copies from the row before.
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void aWholeRegistryReadsBack()
    {
        QJsonObject withoutIndexDate = projectObject(secondId, u"beta"_s);
        // An explicit null must read like an absent date and not make the entry a bad one.
        withoutIndexDate.insert(u"lastIndexedAt"_s, QJsonValue::Null);
        QJsonObject big = projectObject(firstId, u"alpha"_s);
        // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number can hold, so
        // reading it back whole shows that the version is kept in 64 bits.
        big.insert(u"indexVersion"_s, 4294967296.0);
        writeRegistry({{u"projects"_s, QJsonArray{big, withoutIndexDate}},
                       {u"bindings"_s, QJsonArray{bindingObject(u"main"_s, firstId), bindingObject(u"writer"_s, firstId)}}});
        const auto snapshot = ProjectRegistryStore(registryPath()).load();
        QVERIFY(snapshot);
        QCOMPARE(snapshot->projects.size(), 2);
        QCOMPARE(snapshot->projects.first().indexVersion, Q_INT64_C(4294967296));
        QVERIFY(!snapshot->projects.last().lastIndexedAt);
        QCOMPARE(snapshot->bindings.size(), 2);
        // Reading a good registry must leave no copy behind.
        QVERIFY(setAside().isEmpty());
    }

    // Three ways to be no registry: an object without its `bindings` member, valid JSON that is
    // not an object, and text that breaks off. The project in the first row is a good one, so it
    // is the absent list that makes the whole file fail.
    void aRegistryThatIsNoRegistryIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QJsonObject noBindings{{u"projects"_s, QJsonArray{projectObject(firstId, u"alpha"_s)}}};
        QTest::newRow("no bindings") << QJsonDocument(noBindings).toJson();
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("not JSON") << QByteArray("{\"projects\": [");
    }

    void aRegistryThatIsNoRegistryIsKeptAside()
    {
        QFETCH(QByteArray, content);
        m_home->writeFile(u"registry/projects.json"_s, content);
        const ProjectRegistryStore store(registryPath());
        // A failed load gives no snapshot at all, which a caller can tell apart from a registry
        // that is merely empty.
        QVERIFY(!store.load());
        const QStringList kept = setAside();
        QCOMPARE(kept.size(), 1);
        // The copy must hold the same bytes, since it is all that is left of the user's data once
        // a new registry is saved.
        QCOMPARE(m_home->readFile(u"registry/"_s + kept.first()), content);

        // Saving after the failed load must work and must not set a second file aside.
        QVERIFY(store.save({}).has_value());
        QCOMPARE(setAside().size(), 1);
    }

    // One bad entry is left out and logged; the others load, and the file as
    // it was is copied aside once before a save drops the bad entry.
    void aBadEntryCostsOnlyItself_data()
    {
        // Each row spoils one entry, and an empty object in the other column means that its list
        // gets no bad entry.
        QTest::addColumn<QJsonObject>("badProject");
        QTest::addColumn<QJsonObject>("badBinding");
        QJsonObject unknownStatus = projectObject(secondId, u"beta"_s);
        unknownStatus.insert(u"indexStatus"_s, u"indexing"_s);
        QJsonObject textVersion = projectObject(secondId, u"beta"_s);
        // A number written as text is not converted; the entry counts as bad. The same goes for
        // the sort order below.
        textVersion.insert(u"indexVersion"_s, u"1"_s);
        QJsonObject noName = projectObject(secondId, u"beta"_s);
        noName.remove(u"displayName"_s);
        QJsonObject badDate = projectObject(secondId, u"beta"_s);
        badDate.insert(u"createdAt"_s, u"yesterday"_s);
        QJsonObject textOrder = bindingObject(u"writer"_s, firstId);
        textOrder.insert(u"sortOrder"_s, u"0"_s);
        QTest::newRow("unknown index status") << unknownStatus << QJsonObject();
        QTest::newRow("index version as text") << textVersion << QJsonObject();
        QTest::newRow("a missing member") << noName << QJsonObject();
        QTest::newRow("a date that is none") << badDate << QJsonObject();
        QTest::newRow("a binding's order as text") << QJsonObject() << textOrder;
    }

    // The bad entry is appended after a good one, so it has index 1 in its list, and that is the
    // index the warning must name.
    void aBadEntryCostsOnlyItself()
    {
        QFETCH(QJsonObject, badProject);
        QFETCH(QJsonObject, badBinding);
        QJsonArray projects{projectObject(firstId, u"alpha"_s)};
        QJsonArray bindings{bindingObject(u"main"_s, firstId)};
        if (!badProject.isEmpty())
            projects.append(badProject);
        if (!badBinding.isEmpty())
            bindings.append(badBinding);
        writeRegistry({{u"projects"_s, projects}, {u"bindings"_s, bindings}});
        // Taken before the store touches the file, to compare with the copy made later.
        const QByteArray original = m_home->readFile(u"registry/projects.json"_s);
        const ProjectRegistryStore store(registryPath());

        // Has to be registered before the load that logs it. Qt Test fails the test if the message
        // never comes, so this also checks that the skip is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"phase=registry_entry_skipped entry=(projects|bindings)\\[1\\]"_s));
        const auto snapshot = store.load();
        QVERIFY(snapshot);
        QCOMPARE(snapshot->projects.size(), 1);
        QCOMPARE(snapshot->projects.first().id, firstId);
        QCOMPARE(snapshot->bindings.size(), 1);
        // The file as a whole is still a registry, so it must not be treated like an unreadable
        // one.
        QVERIFY(setAside().isEmpty());

        // Registered once for two saves: only the first save makes a copy and logs it. The second
        // finds the bad entry already gone from the file.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"phase=registry_copy_aside "_s));
        QVERIFY(store.save(*snapshot).has_value());
        QVERIFY(store.save(*snapshot).has_value());
        const QStringList copies =
            QDir(m_home->filePath(u"registry"_s)).entryList({u"projects.json.partial-*"_s}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        // The copy still contains the entry that the save dropped, byte for byte as it was.
        QCOMPARE(m_home->readFile(u"registry/"_s + copies.first()), original);
        QCOMPARE(store.load(), snapshot);
    }

    // Keys the app does not know, of the file and of each record, survive a
    // save; a record the app drops or adds carries none of them.
    void aSaveKeepsUnknownKeys()
    {
        // Alpha stays and is edited, beta is removed and gamma is added, which covers the three
        // things a save can do with a record. The unknown keys are `color`, `pinned`, `note`,
        // `version` and `future`.
        QJsonObject alpha = projectObject(firstId, u"alpha"_s);
        alpha.insert(u"color"_s, u"teal"_s);
        alpha.insert(u"lastIndexedAt"_s, u"2025-02-01T10:00:00Z"_s);
        QJsonObject beta = projectObject(secondId, u"beta"_s);
        beta.insert(u"pinned"_s, true);
        QJsonObject binding = bindingObject(u"main"_s, firstId);
        binding.insert(u"note"_s, QJsonArray{1, 2});
        writeRegistry({{u"projects"_s, QJsonArray{alpha, beta}},
                       {u"bindings"_s, QJsonArray{binding, bindingObject(u"writer"_s, secondId)}},
                       {u"version"_s, 3},
                       {u"future"_s, QJsonObject{{u"k"_s, u"v"_s}}}});
        const ProjectRegistryStore store(registryPath());
        auto snapshot = store.load();
        QVERIFY(snapshot);
        snapshot->projects[0].displayName = u"alpha renamed"_s;
        // The app knows this key, so clearing the date must remove it from the file. A save that
        // kept every old key it did not write would bring the old date back.
        snapshot->projects[0].lastIndexedAt.reset();
        snapshot->projects.removeAt(1);
        snapshot->bindings.removeAt(1);
        const QDateTime when = QDateTime::fromString(u"2025-03-01T00:00:00Z"_s, Qt::ISODate);
        // Gamma takes index 1, where beta stood. If old records were matched by position and not
        // by id, it would inherit beta's `pinned`.
        snapshot->projects.append({u"5B0C2D1E-2222-4E0F-9D63-3B7A9B2C5E12"_s, u"gamma"_s, u"/work/gamma"_s, when, when,
                                   std::nullopt, 1, ProjectIndexStatus::notStarted});
        QVERIFY(store.save(*snapshot).has_value());

        // Read as raw JSON, so that the keys the app does not know can be compared as well.
        const QJsonObject saved = QJsonDocument::fromJson(m_home->readFile(u"registry/projects.json"_s)).object();
        QCOMPARE(saved.value(u"version"_s), QJsonValue(3));
        QCOMPARE(saved.value(u"future"_s), QJsonValue(QJsonObject{{u"k"_s, u"v"_s}}));
        const QJsonArray projects = saved.value(u"projects"_s).toArray();
        QCOMPARE(projects.size(), 2);
        // Starts from the record as first written, so `color` and every other untouched member
        // must come back unchanged.
        QJsonObject expectedAlpha = alpha;
        expectedAlpha.insert(u"displayName"_s, u"alpha renamed"_s);
        expectedAlpha.remove(u"lastIndexedAt"_s);
        QCOMPARE(projects.at(0).toObject(), expectedAlpha);
        // Just the known keys: no `pinned` from beta, and no `lastIndexedAt`, since gamma has no
        // such date.
        QCOMPARE(projects.at(1).toObject().keys(), projectObject(secondId, u"gamma"_s).keys());
        // The writer's binding is gone, and the one left still has its `note` with the array
        // inside.
        QCOMPARE(saved.value(u"bindings"_s).toArray(), QJsonArray{binding});
        // What was saved must load as the same snapshot, so the kept extra keys do not disturb
        // reading.
        QCOMPARE(store.load(), snapshot);
    }

    // Fractions of one, three and six digits must all read. Times are kept in milliseconds, so
    // .123456 becomes 123 ms, the rest being cut off. The row with an offset is the same moment as
    // the tenth of a second: 17:15 at +08:00 is 09:15 UTC.
    void datesReadInEveryFormWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime base(QDate(2025, 1, 31), QTime(9, 15), Qt::UTC);
        QTest::newRow("whole seconds") << u"2025-01-31T09:15:00Z"_s << base;
        QTest::newRow("milliseconds") << u"2025-01-31T09:15:00.250Z"_s << base.addMSecs(250);
        QTest::newRow("a tenth") << u"2025-01-31T09:15:00.5Z"_s << base.addMSecs(500);
        QTest::newRow("microseconds") << u"2025-01-31T09:15:00.123456Z"_s << base.addMSecs(123);
        QTest::newRow("an offset") << u"2025-01-31T17:15:00.5+08:00"_s << base.addMSecs(500);
    }

    void datesReadInEveryFormWritten()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QJsonObject project = projectObject(firstId, u"alpha"_s);
        project.insert(u"createdAt"_s, text);
        writeRegistry({{u"projects"_s, QJsonArray{project}}, {u"bindings"_s, QJsonArray{}}});
        const auto snapshot = ProjectRegistryStore(registryPath()).load();
        QVERIFY(snapshot);
        // A date that cannot be read would cost the whole entry, so the count is checked before
        // `first()` is used on the list.
        QCOMPARE(snapshot->projects.size(), 1);
        // QDateTime compares moments, so the row with an offset may equal a UTC value.
        QCOMPARE(snapshot->projects.first().createdAt, expected);
    }

    // "Alpha" and "alpha" count as equal names, so case does not order them. The two rows differ
    // only in which of them is handed over first, and the written order must follow; a sort that
    // is not stable, or one that looks at case, would fail one of them.
    void projectsAreWrittenByNameKeepingTheCallersOrderForEqualNames_data()
    {
        QTest::addColumn<QStringList>("handed");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("Alpha first") << QStringList({u"beta"_s, u"Alpha"_s, u"alpha"_s})
                                     << QStringList({u"Alpha"_s, u"alpha"_s, u"beta"_s});
        QTest::newRow("alpha first") << QStringList({u"beta"_s, u"alpha"_s, u"Alpha"_s})
                                     << QStringList({u"alpha"_s, u"Alpha"_s, u"beta"_s});
    }

    void projectsAreWrittenByNameKeepingTheCallersOrderForEqualNames()
    {
        QFETCH(QStringList, handed);
        QFETCH(QStringList, written);
        ProjectRegistryStore::Snapshot snapshot;
        const QDateTime when = QDateTime::fromString(u"2025-01-31T09:15:00Z"_s, Qt::ISODate);
        // The ids are new random ones, so an order that fell back to the id for equal names would
        // change from run to run.
        for (const QString &name : handed)
            snapshot.projects.append({QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), name,
                                      u"/work/"_s + name, when, when, std::nullopt, 1, ProjectIndexStatus::ready});
        const ProjectRegistryStore store(registryPath());
        QVERIFY(store.save(snapshot).has_value());
        QFile file(registryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
        QStringList names;
        for (const QJsonValue &project : document.value(u"projects"_s).toArray()) {
            names.append(project.toObject().value(u"displayName"_s).toString());
            // A date that was never set is left out of the file and not written as null.
            QVERIFY(!project.toObject().contains(u"lastIndexedAt"_s));
        }
        QCOMPARE(names, written);
        const auto loaded = store.load();
        QVERIFY(loaded);
        // Two names that differ only in case are still two projects, so none may be lost on the
        // way through the file.
        QCOMPARE(loaded->projects.size(), handed.size());
    }
};

QTEST_GUILESS_MAIN(tst_ProjectRegistryStore)
#include "tst_ProjectRegistryStore.moc"
