/*
 * Exercises the billing snapshot behind the settings shortcut, from key records through the
 * per-identity cache in QSettings and back. The tests build snapshots from made-up key records,
 * persist them under an identity, then read them back either through the snapshot's own lookup or
 * straight from the stored bytes. The settings store is the one piece of state they share, so it
 * is emptied before every test function and data row, and several checks rely on finding it
 * completely empty. The last case leaves the cache aside and covers equality of the state that
 * carries a snapshot together with its budget list.
 */
#include "Core/Auth/KeyBillingInfo.h"
#include "Features/Settings/Shortcut/SettingsShortcutBillingSnapshot.h"
#include "Features/Settings/Shortcut/SettingsShortcutBillingSnapshotCache.h"
#include "Features/Settings/Shortcut/SettingsShortcutState.h"

#include <QSettings>
#include <QTimeZone>
#include <QTest>

namespace {

// Every record carries the same key id, so a sum over several of them also shows that equal ids
// are not merged.
KeyBillingInfo record(double spend, std::optional<double> maxBudget)
{
    KeyBillingInfo info;
    info.keyId = QStringLiteral("k");
    info.spend = spend;
    info.maxBudget = maxBudget;
    return info;
}

// Spelled out here instead of being taken from the cache, so a change to the stored key format
// fails these tests. The percent-encoded identity follows it.
const QString prefix = QStringLiteral("settingsShortcut.billingSnapshot.v1.");

} // namespace

class tst_SettingsShortcutBillingSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both names select the store that a default-constructed QSettings opens, so they must be set
    // before the first init() touches it.
    void initTestCase()
    {
        // The user settings of this test only, cleared before each case.
        QCoreApplication::setOrganizationName(QStringLiteral("ZorvathTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_SettingsShortcutBillingSnapshot"));
    }
    // Qt Test calls this before each data row as well, so no row sees what an earlier one stored.
    void init() { QSettings().clear(); }

    // A missing key means the identity cannot be cached at all. Otherwise the identity is trimmed
    // first and then percent-encoded, so "  u 42\n" and "u 42" both end in "u%2042".
    void cacheKey_data()
    {
        QTest::addColumn<std::optional<QString>>("identity");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("blanks only") << std::optional<QString>(QStringLiteral(" \t\n ")) << std::optional<QString>();
        QTest::newRow("inner blank") << std::optional<QString>(QStringLiteral("u 42"))
                                     << std::optional<QString>(prefix + QStringLiteral("u%2042"));
        QTest::newRow("outer blanks trimmed") << std::optional<QString>(QStringLiteral("  u 42\n"))
                                              << std::optional<QString>(prefix + QStringLiteral("u%2042"));
        QTest::newRow("mail kept") << std::optional<QString>(QStringLiteral("a.b-c_d@x.io"))
                                   << std::optional<QString>(prefix + QStringLiteral("a.b-c_d@x.io"));
        // The letters and the non-ASCII digit stay as they are, while "/" becomes %2F and "+"
        // becomes %2B.
        QTest::newRow("other scripts kept, symbols as UTF-8 bytes")
            << std::optional<QString>(QStringLiteral("用户١/é+"))
            << std::optional<QString>(prefix + QStringLiteral("用户١%2Fé%2B"));
    }
    void cacheKey()
    {
        QFETCH(std::optional<QString>, identity);
        QFETCH(std::optional<QString>, key);
        QCOMPARE(SettingsShortcutBillingSnapshotCache::cacheKey(identity), key);
    }

    void remoteSumsSpendAndOnlyTheLimitsThatExist()
    {
        // Spend adds up to 1.5 + 2.25 = 3.75, while the record without a limit adds nothing to the
        // budget, which stays 10.
        const auto snapshot = SettingsShortcutBillingSnapshot::remote({record(1.5, 10), record(2.25, std::nullopt)});
        QCOMPARE(snapshot.spend, std::optional<double>(3.75));
        QCOMPARE(snapshot.maxBudget, std::optional<double>(10));
        QVERIFY(snapshot.hasLoadedRemoteValue);
        QVERIFY(snapshot.updatedAt.has_value());

        // With no limit on any record the total limit is absent, not 0, which would read as a
        // budget of nothing.
        const auto noLimits = SettingsShortcutBillingSnapshot::remote({record(4, std::nullopt)});
        QCOMPARE(noLimits.spend, std::optional<double>(4));
        QVERIFY(!noLimits.maxBudget);

        // An empty list still counts as loaded: the spend is absent, but the flag tells this apart
        // from a snapshot that was never fetched.
        const auto noKeys = SettingsShortcutBillingSnapshot::remote({});
        QVERIFY(!noKeys.spend);
        QVERIFY(noKeys.hasLoadedRemoteValue);

        // The time stamp takes part in equality, so two otherwise equal snapshots one second apart
        // differ. Passing the time in keeps the comparison independent of the clock.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(SettingsShortcutBillingSnapshot::remote({}, now) != SettingsShortcutBillingSnapshot::remote({}, now.addSecs(1)));
    }

    void withoutIdentityNothingIsCachedOrRead()
    {
        // A missing identity and one made only of blanks both yield no cache key, so neither call
        // may write, even though the records are loaded.
        SettingsShortcutBillingSnapshot::persistCurrentRemoteValue(true, {record(3, 5)}, std::nullopt);
        SettingsShortcutBillingSnapshot::persistCurrentRemoteValue(true, {record(3, 5)}, QStringLiteral("   "));
        QVERIFY(QSettings().allKeys().isEmpty());
        QCOMPARE(SettingsShortcutBillingSnapshot::current(false, {}, std::nullopt),
                 SettingsShortcutBillingSnapshot::unavailable());
    }

    void cachedValueServesUntilRecordsAreLoaded()
    {
        const QString identity = QStringLiteral("u 42");
        SettingsShortcutBillingSnapshot::persistCurrentRemoteValue(true, {record(12.34, 50)}, identity);
        QVERIFY(QSettings().contains(prefix + QStringLiteral("u%2042")));

        // The lookup trims the identity just as the write did, so the padded form finds the same
        // entry.
        const auto cached = SettingsShortcutBillingSnapshot::current(false, {}, QStringLiteral(" u 42 "));
        QCOMPARE(cached.spend, std::optional<double>(12.34));
        QCOMPARE(cached.maxBudget, std::optional<double>(50));
        QVERIFY(cached.hasLoadedRemoteValue);

        // Loaded records win over the cache, even when the account has no keys.
        const auto fresh = SettingsShortcutBillingSnapshot::current(true, {}, identity);
        QVERIFY(!fresh.spend);
        QVERIFY(fresh.hasLoadedRemoteValue);

        // Another identity must not see this figure and gets the unavailable snapshot instead.
        QCOMPARE(SettingsShortcutBillingSnapshot::current(false, {}, QStringLiteral("other")),
                 SettingsShortcutBillingSnapshot::unavailable());
    }

    void loadedEmptyRecordsClearOnlyTheirIdentity()
    {
        SettingsShortcutBillingSnapshot::persistCurrentRemoteValue(true, {record(1, 2)}, QStringLiteral("a"));
        SettingsShortcutBillingSnapshot::persistCurrentRemoteValue(true, {record(1, 2)}, QStringLiteral("b"));
        // Not loaded yet is no evidence that the account has no keys, so the entry for "a" has to
        // survive this call. Only the loaded empty list below removes it.
        SettingsShortcutBillingSnapshot::persistCurrentRemoteValue(false, {}, QStringLiteral("a"));
        QVERIFY(QSettings().contains(prefix + QStringLiteral("a")));
        SettingsShortcutBillingSnapshot::persistCurrentRemoteValue(true, {}, QStringLiteral("a"));
        QVERIFY(!QSettings().contains(prefix + QStringLiteral("a")));
        QVERIFY(QSettings().contains(prefix + QStringLiteral("b")));
    }

    // The rows give the raw bytes found in the settings. The loaded flag is required, while the
    // limit and the time stamp may be missing and unknown fields are ignored. A field of the wrong
    // type rejects the whole record rather than only that field.
    void storedRecords_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("hasUpdatedAt");
        QTest::newRow("full") << QByteArray(R"({"spend":1,"maxBudget":2,"hasLoadedRemoteValue":true,"updatedAt":787000000})")
                              << true << true;
        QTest::newRow("no updatedAt") << QByteArray(R"({"spend":1,"hasLoadedRemoteValue":true,"extra":"x"})") << true
                                      << false;
        QTest::newRow("no hasLoadedRemoteValue") << QByteArray(R"({"spend":1})") << false << false;
        QTest::newRow("spend of the wrong type") << QByteArray(R"({"spend":"1","hasLoadedRemoteValue":true})") << false
                                                 << false;
        QTest::newRow("not JSON") << QByteArray("spend=1") << false << false;
    }
    void storedRecords()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, readable);
        QFETCH(bool, hasUpdatedAt);
        QSettings().setValue(prefix + QStringLiteral("me"), stored);
        const auto loaded = SettingsShortcutBillingSnapshotCache::load(QStringLiteral("me"));
        QCOMPARE(loaded.has_value(), readable);
        // Unreadable rows stop mattering here, since there is no snapshot whose time stamp could
        // be checked.
        if (loaded)
            QCOMPARE(loaded->updatedAt.has_value(), hasUpdatedAt);
    }

    void encodingRoundTripsAndRefusesNonFiniteNumbers()
    {
        // Neither 0.1 nor 0.3 has an exact binary form, so equality after decoding requires the
        // encoder to write enough digits. The time stamp has to survive the trip too.
        auto snapshot = SettingsShortcutBillingSnapshot::remote({record(0.1, 0.3)});
        QCOMPARE(SettingsShortcutBillingSnapshotCache::decode(*SettingsShortcutBillingSnapshotCache::encode(snapshot)),
                 snapshot);
        // 2001-01-01 plus 2001 seconds.
        const auto decoded = SettingsShortcutBillingSnapshotCache::decode(R"({"hasLoadedRemoteValue":false,"updatedAt":2001})");
        // 2001 seconds are 33 minutes and 21 seconds, counted in UTC from the start of 2001, not
        // from the Unix epoch.
        QCOMPARE(decoded->updatedAt, QDateTime(QDate(2001, 1, 1), QTime(0, 33, 21), QTimeZone::utc()));
        // JSON has no form for infinity, so encoding yields nothing, and saving such a snapshot
        // leaves the store without an entry.
        snapshot.spend = std::numeric_limits<double>::infinity();
        QVERIFY(!SettingsShortcutBillingSnapshotCache::encode(snapshot));
        SettingsShortcutBillingSnapshotCache::saveOrClear(snapshot, QStringLiteral("me"));
        QVERIFY(QSettings().allKeys().isEmpty());
    }

    void statesCompareTheirBudgetListsElementByElement()
    {
        BudgetSnapshot budget;
        budget.id = QStringLiteral("global");
        budget.tokensUsed = 5;
        SettingsShortcutState first{{budget}, SettingsShortcutBillingSnapshot::unavailable()};
        SettingsShortcutState second = first;
        QCOMPARE(first, second);
        // The lists still have equal length here, so only a comparison of the elements' fields can
        // notice the change.
        second.budgetSnapshots[0].tokenPercent = 0.5;
        QVERIFY(first != second);
        // Starting again from an equal copy leaves the list length as the sole difference.
        second = first;
        second.budgetSnapshots.append(budget);
        QVERIFY(first != second);
    }
};

// Runs with a QCoreApplication only, as nothing here needs a display.
QTEST_GUILESS_MAIN(tst_SettingsShortcutBillingSnapshot)
#include "tst_SettingsShortcutBillingSnapshot.moc"
