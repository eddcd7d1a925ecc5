/*
 * Checks how ProviderPresetManager merges the shipped presets into the user's local file, and how
 * it decodes, encodes and finds presets. init() writes the bundle file from `shipped` and only
 * works out the local path, so a test that needs a local copy writes it before building a manager:
 * construction already runs the sync. Tests then compare the key order from loadPresets(), the
 * file on disk or the logged lines. Small JSON builders supply complete entries, which single
 * tests alter in one place.
 */
#include "Shared/Models/ProviderPresetManager.h"

#include "Core/Auth/MembershipManager.h"
#include "TestHome.h"
#include "ExpectedFailureText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds an entry with each field the decoder asks for. Passing another maxTokens gives a local
// model that differs from the shipped one of the same id.
QJsonObject modelJson(const QString &id, qint64 maxTokens = 4096)
{
    return {{u"id"_s, id},
            {u"name"_s, id.toUpper()},
            {u"reasoning"_s, true},
            {u"input"_s, QJsonArray{u"text"_s}},
            {u"cost"_s, QJsonObject{{u"input"_s, 1}, {u"output"_s, 2.5}, {u"cacheRead"_s, 0.1}, {u"cacheWrite"_s, 0}}},
            {u"contextWindow"_s, 128000},
            {u"maxTokens"_s, maxTokens}};
}

QJsonObject presetJson(const QString &key, const QJsonArray &models)
{
    // Display name and base URL derive from the key, so two keys of equal length give entries of
    // equal size. The equal-size edit case further down relies on this.
    return {{u"key"_s, key},
            {u"displayName"_s, key.toUpper()},
            {u"baseUrl"_s, u"https://"_s + key + u".example/v1"_s},
            {u"api"_s, u"openai-completions"_s},
            {u"models"_s, models}};
}

QByteArray json(const QJsonArray &array)
{
    return QJsonDocument(array).toJson();
}

QStringList keys(const QList<ProviderPreset> &presets)
{
    QStringList result;
    for (const ProviderPreset &preset : presets)
        result.append(preset.key);
    return result;
}

} // namespace

// The shipped presets and the user's local copy of them.
class tst_ProviderPresetManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    QString m_bundle;
    QString m_local;

    // Two shipped providers and "custom" last.
    const QJsonArray shipped{presetJson(u"quorvex"_s, {modelJson(u"m1"_s), modelJson(u"m2"_s)}),
                             presetJson(u"acme"_s, {modelJson(u"a1"_s)}), presetJson(u"custom"_s, {})};

    // Both parameters are paths, local first and bundle second, so swapping them would still
    // compile. Building the manager syncs the local file, so files and expected messages must be
    // in place before this call.
    ProviderPresetManager makeManager() const { return ProviderPresetManager(m_local, m_bundle); }
    void expectLines(const QStringList &lines)
    {
        // Qt Test swallows one matching message per call and fails the test if it never arrives,
        // so this is a check and not just a filter. The text must match in full, prefix included.
        for (const QString &line : lines)
            QTest::ignoreMessage(QtInfoMsg, qPrintable(u"[ProviderPreset] "_s + line));
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each test function and before each row of a data-driven one,
        // so each starts with its own home.
        m_home = std::make_unique<TestHome>();
        m_bundle = m_home->writeFile(u"bundle/providers_preset.json"_s, json(shipped));
        m_local = m_home->filePath(u".orvane/providers_preset.json"_s);
    }

    void shippedPresetsDecodeStrictly()
    {
        // Reads the real bundled resource, not the small `shipped` list the other tests use.
        QFile file(QString::fromLatin1(ProviderPresetManager::bundledResourcePath));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto presets = ProviderPresetManager::decode(file.readAll());
        VERIFY_HAS_VALUE(presets);
        QCOMPARE(presets->first().key, u"quorvex"_s);
        QVERIFY(presets->first().baseUrl.endsWith(u"/v1"_s));
        QStringList hostedIds;
        for (const PresetModel &model : presets->first().models) {
            hostedIds.append(model.id);
            // Cache prices are left out of this check; only input and output must cost something.
            QVERIFY(model.contextWindow > 0 && model.maxTokens > 0 && model.cost.input > 0 && model.cost.output > 0);
        }
        // The comparison includes order, so a model added to the hosted preset must also be added
        // to the membership list at the same position.
        QCOMPARE(hostedIds, MembershipManager::allowedModelIDsForAnyPlan());
        QCOMPARE(presets->last().key, u"custom"_s);
        QVERIFY(presets->last().models.isEmpty());
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("decodes");
        // Starts from a valid model and lets the caller spoil one field, so a rejected document
        // has a single reason to fail.
        const auto withModel = [](const std::function<void(QJsonObject &)> &change) {
            QJsonObject m = modelJson(u"x"_s);
            change(m);
            return json({presetJson(u"p"_s, {m})});
        };
        // An empty model list is no reason for rejection, as the shipped "custom" entry has one
        // too; the missing "api" alone decides this case.
        QJsonObject noApi = presetJson(u"p"_s, {});
        noApi.remove(u"api"_s);
        QJsonObject extra = presetJson(u"p"_s, {modelJson(u"x"_s)});
        extra.insert(u"note"_s, u"ignored"_s);

        QTest::newRow("complete, extra keys ignored") << json({extra}) << true;
        QTest::newRow("empty list") << QByteArray("[]") << true;
        QTest::newRow("missing api") << json({noApi}) << false;
        // A fraction must be refused rather than cut to 128000.
        QTest::newRow("fractional context window")
            << withModel([](QJsonObject &m) { m[u"contextWindow"_s] = 128000.5; }) << false;
        QTest::newRow("text for a number") << withModel([](QJsonObject &m) { m[u"maxTokens"_s] = u"4096"_s; }) << false;
        QTest::newRow("number for text") << withModel([](QJsonObject &m) { m[u"name"_s] = 7; }) << false;
        QTest::newRow("null") << withModel([](QJsonObject &m) { m[u"reasoning"_s] = QJsonValue::Null; }) << false;
        // Replaces the whole cost object and leaves out cacheWrite. A price of 0 is accepted, a
        // missing one is not.
        QTest::newRow("price missing") << withModel([](QJsonObject &m) {
            m[u"cost"_s] = QJsonObject{{u"input"_s, 1}, {u"output"_s, 1}, {u"cacheRead"_s, 0}};
        }) << false;
        QTest::newRow("not a list") << QByteArray("{}") << false;
        QTest::newRow("not JSON") << QByteArray("[{") << false;
    }

    void decoding()
    {
        QFETCH(QByteArray, document);
        // QTEST compares the result with the "decodes" column of the current data row.
        QTEST(ProviderPresetManager::decode(document).has_value(), "decodes");
    }

    void encodingRoundTripsWithSortedKeys()
    {
        const auto decoded = ProviderPresetManager::decode(json(shipped));
        QVERIFY(decoded);
        const QByteArray encoded = ProviderPresetManager::encode(*decoded);
        // Compares decoded presets instead of bytes, so the layout and key order of the input
        // don't matter.
        QCOMPARE(ProviderPresetManager::decode(encoded).value(), *decoded);
        // indexOf finds the first occurrence, so each pair of positions comes from the first
        // preset or its first model.
        QVERIFY(encoded.indexOf("\"api\"") < encoded.indexOf("\"baseUrl\""));
        QVERIFY(encoded.indexOf("\"contextWindow\"") < encoded.indexOf("\"cost\""));
        // A zero price must be written out, since the decoder refuses an entry without it.
        QVERIFY(encoded.contains("\"cacheWrite\": 0"));
    }

    void missingLocalCopyGetsTheShippedPresets()
    {
        // Must come before makeManager(), because the lines are logged while the manager is built.
        expectLines({u"syncWithBundle: local file missing or decode failed, writing bundle data"_s,
                     u"syncWithBundle: wrote bundle data to local"_s});
        const ProviderPresetManager manager = makeManager();
        QCOMPARE(ProviderPresetManager::decode(m_home->readFile(u".orvane/providers_preset.json"_s)).value(),
                 ProviderPresetManager::decode(json(shipped)).value());

        // The second manager of a start-up finds nothing to do.
        expectLines({u"syncWithBundle: no changes needed"_s});
        const ProviderPresetManager second = makeManager();
        QCOMPARE(keys(second.loadPresets()), (QStringList{u"quorvex"_s, u"acme"_s, u"custom"_s}));
    }

    void editsSurviveWhileModelListsReset()
    {
        // The local m1 has maxTokens 99 against 4096 in the bundle, which is what makes the sync
        // reset this model list. The edited name and base URL must survive it.
        QJsonObject quorvex = presetJson(u"quorvex"_s, {modelJson(u"m1"_s, 99), modelJson(u"m2"_s)});
        quorvex[u"displayName"_s] = u"My hosted"_s;
        quorvex[u"baseUrl"_s] = u"https://mine.example/v1"_s;
        // The models equal the shipped ones, so the new name alone must not cause an "updated
        // models" line for acme.
        QJsonObject acme = presetJson(u"acme"_s, {modelJson(u"a1"_s)});
        acme[u"displayName"_s] = u"Renamed"_s;
        m_home->writeFile(u".orvane/providers_preset.json"_s, json({quorvex, acme, presetJson(u"own"_s, {modelJson(u"o"_s)})}));

        // Three local presets plus the missing "custom" make the 4 that are written.
        expectLines({u"syncWithBundle: updated models for 'quorvex'"_s,
                     u"syncWithBundle: adding new presets: [\"custom\"]"_s, u"syncWithBundle: wrote 4 presets to local"_s});
        const ProviderPresetManager manager = makeManager();
        const QList<ProviderPreset> presets = manager.loadPresets();
        QCOMPARE(keys(presets), (QStringList{u"quorvex"_s, u"acme"_s, u"own"_s, u"custom"_s}));
        QCOMPARE(presets[0].displayName, u"My hosted"_s);
        QCOMPARE(presets[0].baseUrl, u"https://mine.example/v1"_s);
        QCOMPARE(presets[0].models.first().maxTokens, 4096);
        QCOMPARE(presets[1].displayName, u"Renamed"_s);
        // "own" is unknown to the bundle, so its model list is kept as the user wrote it.
        QCOMPARE(presets[2].models.size(), 1);
    }

    void newPresetsGoBeforeCustom()
    {
        // Only quorvex is missing here. It goes in directly before "custom", at position 1, while
        // the entries behind "custom" stay where they are, acme included.
        m_home->writeFile(u".orvane/providers_preset.json"_s,
                          json({presetJson(u"own"_s, {}), presetJson(u"custom"_s, {}), presetJson(u"after"_s, {}),
                                presetJson(u"acme"_s, {modelJson(u"a1"_s)})}));
        const ProviderPresetManager manager = makeManager();
        QCOMPARE(keys(manager.loadPresets()),
                 (QStringList{u"own"_s, u"quorvex"_s, u"custom"_s, u"after"_s, u"acme"_s}));
    }

    void withoutCustomNewPresetsAreAppended()
    {
        m_home->writeFile(u".orvane/providers_preset.json"_s, json({presetJson(u"own"_s, {})}));
        const ProviderPresetManager manager = makeManager();
        // With no local "custom" to insert before, the three missing presets follow "own" in
        // shipped order.
        QCOMPARE(keys(manager.loadPresets()), (QStringList{u"own"_s, u"quorvex"_s, u"acme"_s, u"custom"_s}));
    }

    // A hand edit with a typo is moved aside, not lost.
    void undecodableLocalCopyIsMovedAside()
    {
        // The comma before the closing brace makes this invalid JSON.
        const QByteArray typo = "[{\"key\": \"quorvex\", \"models\": [],}]";
        m_home->writeFile(u".orvane/providers_preset.json"_s, typo);
        const ProviderPresetManager manager = makeManager();
        QCOMPARE(keys(manager.loadPresets()), (QStringList{u"quorvex"_s, u"acme"_s, u"custom"_s}));
        // The moved file's name ends in a varying part, so it is found by pattern. Exactly one
        // must exist, holding the user's text byte for byte.
        const QStringList aside = QDir(m_home->filePath(u".orvane"_s))
                                      .entryList({u"providers_preset.json.corrupt-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(m_home->readFile(u".orvane/"_s + aside.first()), typo);
    }

    void emptyLocalListIsUsedAsIs()
    {
        m_home->writeFile(u".orvane/providers_preset.json"_s, "[]");
        // With no bundle to merge from, the list stays empty. This shows that "[]" counts as a
        // valid local copy and not as a failed decode.
        ProviderPresetManager manager(m_local, m_home->filePath(u"bundle/missing.json"_s));
        QVERIFY(manager.loadPresets().isEmpty());
        QVERIFY(!manager.findProvider(u"quorvex"_s));

        // The same empty file with a bundle present is filled with the three shipped presets.
        const ProviderPresetManager synced = makeManager();
        QCOMPARE(keys(synced.loadPresets()), (QStringList{u"quorvex"_s, u"acme"_s, u"custom"_s}));
    }

    void missingBundleLeavesTheLocalCopy()
    {
        m_home->writeFile(u".orvane/providers_preset.json"_s, json({presetJson(u"own"_s, {})}));
        expectLines({u"loadFromBundle: file not found in bundle"_s, u"syncWithBundle: loadFromBundle failed or empty"_s});
        // Without a bundle the sync gives up after logging, and the local presets still load.
        const ProviderPresetManager manager(m_local, m_home->filePath(u"bundle/missing.json"_s));
        QCOMPARE(keys(manager.loadPresets()), QStringList{u"own"_s});
    }

    // Read once, the local copy is still read again after each change to it.
    void editsAfterALoadAreSeen_data()
    {
        QTest::addColumn<QByteArray>("edited");
        // True where the edit leaves the file size unchanged, so that only the modification time
        // can reveal it.
        QTest::addColumn<bool>("sameSizeLater");
        QTest::addColumn<QStringList>("expected");
        const QJsonArray own{presetJson(u"own"_s, {}), presetJson(u"quorvex"_s, {modelJson(u"m1"_s), modelJson(u"m2"_s)}),
                             presetJson(u"acme"_s, {modelJson(u"a1"_s)}), presetJson(u"custom"_s, {})};
        QTest::newRow("a preset added") << json(own) << false
                                        << QStringList{u"own"_s, u"quorvex"_s, u"acme"_s, u"custom"_s};
        QJsonArray renamed = shipped;
        // "cuztom" is as long as "custom", and so are the name and URL derived from it, which
        // keeps the byte count equal.
        renamed[2] = presetJson(u"cuztom"_s, {});
        QTest::newRow("the same size, written later") << json(renamed) << true
                                                      << QStringList{u"quorvex"_s, u"acme"_s, u"cuztom"_s};
        QTest::newRow("an empty list") << QByteArray("[]") << false << QStringList{};
    }

    void editsAfterALoadAreSeen()
    {
        QFETCH(QByteArray, edited);
        QFETCH(bool, sameSizeLater);
        QFETCH(QStringList, expected);
        const ProviderPresetManager manager = makeManager();
        // This first load makes the manager read the file once, so the later loads would show a
        // stale list if the edit went unnoticed.
        QCOMPARE(keys(manager.loadPresets()), (QStringList{u"quorvex"_s, u"acme"_s, u"custom"_s}));
        const QDateTime before = QFileInfo(m_local).lastModified();
        // Checks the test data itself: if the written file and the edit differed in size, the
        // equal-size case would no longer test the time.
        QCOMPARE(QFileInfo(m_local).size() == edited.size(), sameSizeLater);
        m_home->writeFile(u".orvane/providers_preset.json"_s, edited);
        if (sameSizeLater) {
            QFile file(m_local);
            // ReadWrite keeps the contents, whereas WriteOnly alone would truncate the file.
            // setFileTime() needs the file open.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // An edit right after the load could get the same timestamp on a file system with
            // coarse times, so the time is set two seconds ahead.
            QVERIFY(file.setFileTime(before.addSecs(2), QFileDevice::FileModificationTime));
        }
        QCOMPARE(keys(manager.loadPresets()), expected);
        // The second load, with no edit in between, must give the same list as the first.
        QCOMPARE(keys(manager.loadPresets()), expected);
    }

    void lookupIsExact()
    {
        const ProviderPresetManager manager = makeManager();
        QCOMPARE(manager.findProvider(u"quorvex"_s)->models.size(), 2);
        // Neither another case nor a leading space is forgiven in a key.
        QVERIFY(!manager.findProvider(u"Quorvex"_s));
        QVERIFY(!manager.findProvider(u" quorvex"_s));
        // The lookup by base URL is looser: the stored URL has no final slash, yet the one with a
        // slash finds it.
        QCOMPARE(manager.findProviderByBaseUrl(u"https://acme.example/v1/"_s)->key, u"acme"_s);
    }
};

QTEST_GUILESS_MAIN(tst_ProviderPresetManager)
#include "tst_ProviderPresetManager.moc"
