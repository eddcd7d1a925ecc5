/*
 * Runs AppSettingsManager against JSON files on disk and checks what it reads, keeps, rewrites and
 * refuses. Two files matter: the configuration `.orvane/orvane.json` and the app's own state in
 * `.orvane/quorvex-app-state.json`. A test usually writes one or both through the shared TestHome,
 * then builds a manager or calls a static function, and finally reads the files back as parsed
 * JSON or raw bytes. Files have to be in place before the manager is constructed, because the
 * tests rely on construction having loaded them. The free helpers build the input and cut paths
 * out of JSON trees, so that two documents can be compared without the keys a save is meant to
 * change.
 */
#include "Shared/Models/AppSettingsManager.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Text that does not parse, or whose top level is no object, gives an empty object without a
// message. A typo in a literal can therefore make a comparison pass for the wrong reason, which is
// why the larger literal is checked with isEmpty() where it is used.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A step that is missing or no object gives an undefined value, because toObject() turns anything
// else into an empty object. Keys with a dot in them cannot be reached and there is no step for
// array elements, so callers continue with toArray().at(n). Keys such as `acme/a1` work, since the
// slash does not separate.
QJsonValue at(const QJsonObject &root, const QString &dottedPath)
{
    QJsonValue value = root;
    for (const QString &key : dottedPath.split(QLatin1Char('.')))
        value = value.toObject().value(key);
    return value;
}

// The two limits equal the fallbacks that parseModelDictDefaults expects for a model without them,
// and the name equals the id. Tests vary only the id and, for image models, the input list.
PresetModel model(const QString &id, QStringList input = {QStringLiteral("text")})
{
    PresetModel m;
    m.id = id;
    m.name = id;
    m.input = input;
    m.contextWindow = 128000;
    m.maxTokens = 8192;
    return m;
}

// Removes a dotted path ("[]" for every element of an array) from a value.
QJsonValue without(QJsonValue value, QStringList path)
{
    // Inside the recursion the path is empty here only when "[]" was its last step, as the object
    // branch below removes a last key itself. Such a path leaves the elements as they are.
    if (path.isEmpty())
        return value;
    const QString head = path.takeFirst();
    // "[]" has its special meaning only on an array; on an object it is looked up like any other
    // key. An array met with a different step falls through to the next check and is returned
    // unchanged.
    if (head == u"[]"_s && value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = without(*it, path);
        return array;
    }
    if (!value.isObject())
        return value;
    // Works on a copy, so the caller's document stays intact and each level has to be inserted
    // into its parent again. Parents emptied on the way remain: removing the four cost keys leaves
    // `"cost": {}`, which expected values have to contain too.
    QJsonObject object = value.toObject();
    if (path.isEmpty())
        object.remove(head);
    else if (object.contains(head))
        object.insert(head, without(object.value(head), path));
    return object;
}

// The conversion back to an object loses nothing, because removing paths from an object yields an
// object. Paths that do not occur in the document have no effect, so one list can serve documents
// with different contents.
QJsonObject withoutPaths(QJsonObject root, const QStringList &paths)
{
    for (const QString &path : paths)
        root = without(root, path.split(u'.')).toObject();
    return root;
}

// Every key a settings save writes.
const QStringList savedPaths{
    u"gateway.port"_s, u"gateway.mode"_s, u"gateway.auth.mode"_s, u"gateway.auth.token"_s, u"models.mode"_s,
    u"models.providers.acme.baseUrl"_s, u"models.providers.acme.apiKey"_s, u"models.providers.acme.api"_s,
    u"models.providers.acme.models.[].id"_s, u"models.providers.acme.models.[].name"_s,
    u"models.providers.acme.models.[].reasoning"_s, u"models.providers.acme.models.[].input"_s,
    u"models.providers.acme.models.[].contextWindow"_s, u"models.providers.acme.models.[].maxTokens"_s,
    u"models.providers.acme.models.[].cost.input"_s, u"models.providers.acme.models.[].cost.output"_s,
    u"models.providers.acme.models.[].cost.cacheRead"_s, u"models.providers.acme.models.[].cost.cacheWrite"_s,
    u"agents.defaults.model.primary"_s, u"agents.defaults.imageModel"_s, u"agents.list.[].model"_s,
};

// A configuration with keys the app does not model at every level it edits.
const char *const unmodelledKeys = R"({
  "gateway": {"port": 18789, "mode": "local", "auth": {"mode": "token", "token": "t"}, "reload": {"deferralTimeoutMs": 500}},
  "models": {"mode": "merge", "bedrockDiscovery": {"enabled": false}, "providers": {
    "acme": {"baseUrl": "https:\/\/acme", "apiKey": "ak", "api": "openai-completions",
             "headers": {"X-Org": "o"}, "authHeader": false,
             "models": [{"id": "a1", "name": "A one", "reasoning": false, "input": ["text"], "contextWindow": 1000,
                         "maxTokens": 100, "cost": {"input": 1, "output": 2, "cacheRead": 0, "cacheWrite": 0, "unit": "usd"},
                         "compat": {"supportsStore": false}},
                        {"id": "a2", "name": "a2", "reasoning": true, "input": ["text"], "contextWindow": 128000,
                         "maxTokens": 8192, "cost": {"input": 0, "output": 0, "cacheRead": 0, "cacheWrite": 0},
                         "compat": {"maxTokensField": "max_tokens"}}]},
    "plain": "https:\/\/string-provider",
    "quorvex": {"baseUrl": "https:\/\/q", "apiKey": "qk", "models": [{"id": "m1", "compat": {}}], "headers": {"X": "y"}}
  }},
  "agents": {"defaults": {"model": {"primary": "acme/a1", "fallbacks": ["acme/a2", "openai/gpt"], "note": 1},
                          "models": {"acme/a1": {"alias": "fast"}, "acme/a2": {}, "quorvex/m1": {"params": {"t": 1}}},
                          "workspace": "\/w", "maxConcurrent": 3},
             "list": [{"id": "main", "model": "acme/a1", "tools": {"allow": ["x"]}}]},
  "channels": {"telegram": {"enabled": true, "accounts": {"a": {"botToken": "b"}}}},
  "unknownTop": [1, {"a": null}, "s"]
})";

// Keeps order and duplicates, so comparing the result also checks the order in which models were
// loaded.
QStringList ids(const QList<PresetModel> &models)
{
    QStringList result;
    for (const PresetModel &m : models)
        result.append(m.id);
    return result;
}

// One custom provider and the hosted `quorvex` entry, with no default model and no gateway. Only
// acme has an `api`, which lets a test see from which entry that field was taken, and only a2
// accepts images. The `displayName` is there to be stripped: tests expect it to be gone from acme
// afterwards.
const char *const twoProviders = R"({
  "models": {"providers": {
    "acme": {"baseUrl": "https:\/\/acme", "apiKey": "ak", "api": "anthropic-messages", "displayName": "Acme",
             "models": [{"id": "a1"}, {"id": "a2", "input": ["text", "image"]}]},
    "quorvex": {"baseUrl": "https:\/\/q", "apiKey": "qk", "models": [{"id": "m1"}]}
  }}
})";
}

// Qt Test runs the private slots as tests. A slot ending in `_data` supplies the rows for the slot
// of the same name without that ending, and init and cleanup run around each row, so rows do not
// see each other's files.
class tst_AppSettingsManager : public QObject
{
    Q_OBJECT

private:
    // Set only between init() and cleanup(). The helpers below dereference it without a check, so
    // they may be called from a test body but not from a `_data` slot, which runs outside that
    // span.
    std::unique_ptr<TestHome> home;

    // The object is serialised here, so malformed text cannot be written this way and the exact
    // bytes are not under the test's control. Tests that need either call home->writeFile
    // themselves.
    void writeConfig(const QJsonObject &config) { home->writeFile(".orvane/orvane.json", QJsonDocument(config).toJson()); }
    void writeAppState(const QJsonObject &state)
    {
        home->writeFile(".orvane/quorvex-app-state.json", QJsonDocument(state).toJson());
    }
    // A file that does not parse reads as an empty object, so this suits checks of content; a test
    // that a file was left untouched compares the raw bytes instead.
    QJsonObject config() const { return QJsonDocument::fromJson(home->readFile(".orvane/orvane.json")).object(); }
    QJsonObject appState() const
    {
        return QJsonDocument::fromJson(home->readFile(".orvane/quorvex-app-state.json")).object();
    }
    // appState() gives an empty object for a file holding `{}` as well, so a test that expects no
    // file at all has to ask for the file itself.
    bool appStateExists() const { return QFile::exists(home->filePath(".orvane/quorvex-app-state.json")); }

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    void startsWithDefaultsWithoutConfiguration()
    {
        AppSettingsManager manager;
        QCOMPARE(manager.settings(), AppSettings{});
        // Literal values are checked besides the comparison with AppSettings{}, which would still
        // pass if a default in that struct changed.
        QCOMPARE(manager.settings().gatewayPort, 18789);
        QCOMPARE(manager.settings().providerApi, QStringLiteral("openai-completions"));
        QCOMPARE(manager.settings().activeServiceSource, QStringLiteral("custom"));
        // Constructing a manager must not create the state file as a side effect.
        QVERIFY(!appStateExists());
    }

    // Each row gives the two file texts and the settings expected from them. The source decides
    // where the base URL and model ids come from, while selectedKey names the custom provider even
    // when the hosted one is active.
    void load_data()
    {
        QTest::addColumn<QString>("configText");
        QTest::addColumn<QString>("appStateText");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("selectedKey");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("api");
        QTest::addColumn<QStringList>("modelIds");

        const QString hostedOnly = R"({"models": {"providers": {"quorvex": {"baseUrl": "https:\/\/q", "apiKey": "qk", "models": [{"id": "m1"}]}}}})";
        QTest::newRow("hosted only, no app state") << hostedOnly << "" << "quorvex" << "" << "https://q"
                                                   << "openai-completions" << QStringList{"m1"};
        QTest::newRow("stored custom but no custom provider: hosted by rule 4")
            << hostedOnly << R"({"activeServiceSource": "custom"})" << "quorvex" << "" << "https://q"
            << "openai-completions" << QStringList{"m1"};
        // QJsonObject sorts its keys, so the first custom key is the alphabetically first one,
        // acme, and not the one written first in the file.
        QTest::newRow("two providers, no default: custom, first key")
            << QString(twoProviders) << "" << "custom" << "acme" << "https://acme" << "anthropic-messages"
            << QStringList{"a1", "a2"};
        // The settings are put together from two entries here: base URL and model m1 come from
        // quorvex, while the api stays acme's `anthropic-messages`, as the quorvex entry has none.
        QTest::newRow("stored quorvex source: hosted fields, custom key kept")
            << QString(twoProviders) << R"({"activeServiceSource": "quorvex"})" << "quorvex" << "acme" << "https://q"
            << "anthropic-messages" << QStringList{"m1"};
        // The primary `quorvex/m1` selects the hosted source although a custom provider exists.
        // The selected key is still zed, the only custom entry, and the model list is empty
        // because the quorvex entry has no models.
        QTest::newRow("default model decides when nothing stored")
            << R"({"agents": {"defaults": {"model": {"primary": "quorvex/m1"}}},
                  "models": {"providers": {"quorvex": {"baseUrl": "https:\/\/q"}, "zed": {"baseUrl": "https:\/\/z"}}}})"
            << "" << "quorvex" << "zed" << "https://q" << "openai-completions" << QStringList{};
        // The stored key `bad` names the number 3, so it is passed over. The primary `zed/x` then
        // picks zed ahead of acme, which sorts first; a loader that simply took the first key
        // would fail this row.
        QTest::newRow("stored key naming no object or quorvex is passed over")
            << R"({"agents": {"defaults": {"model": {"primary": "zed/x"}}},
                  "models": {"providers": {"acme": {"baseUrl": "https:\/\/acme"}, "bad": 3, "zed": {"baseUrl": "https:\/\/z"}}}})"
            << R"({"selectedCustomProviderKey": "bad"})" << "custom" << "zed" << "https://z" << "openai-completions"
            << QStringList{};
        QTest::newRow("providers not an object: defaults")
            << R"({"models": {"providers": []}, "gateway": {"port": "80"}})" << "" << "custom" << "" << ""
            << "openai-completions" << QStringList{};
    }

    void load()
    {
        QFETCH(QString, configText);
        QFETCH(QString, appStateText);
        writeConfig(QJsonDocument::fromJson(configText.toUtf8()).object());
        // An empty text means that no state file is written, which is the "nothing stored" case,
        // and not that an empty file exists.
        if (!appStateText.isEmpty())
            writeAppState(QJsonDocument::fromJson(appStateText.toUtf8()).object());

        AppSettingsManager manager;
        const AppSettings &s = manager.settings();
        QTEST(s.activeServiceSource, "source");
        QTEST(s.selectedProviderKey, "selectedKey");
        QTEST(s.modelBaseUrl, "baseUrl");
        QTEST(s.providerApi, "api");
        QTEST(ids(s.configuredModels), "modelIds");
        // Holds for all rows: the port is absent in each but the last, where it is the text "80".
        // Text is not converted to a number, so the default 18789 remains.
        QCOMPARE(s.gatewayPort, 18789);
    }

    void loadReadsGatewayAndPublishesOnlyChanges()
    {
        writeConfig(json(R"({"gateway": {"port": 19001, "auth": {"token": "tok"}}})"));
        AppSettingsManager manager;
        QCOMPARE(manager.settings().gatewayPort, 19001);
        QCOMPARE(manager.settings().gatewayAuthToken, QStringLiteral("tok"));
        // The spy is attached after construction, so it counts only the signals of the second
        // load. The file has not changed in between, so the settings come out equal and nothing
        // may be emitted.
        QSignalSpy spy(&manager, &AppSettingsManager::settingsChanged);
        manager.loadFromFile();
        QCOMPARE(spy.count(), 0);
    }

    // The migration happens during construction, with no call to saveToFile. The legacy block says
    // `custom` while the state file already says `quorvex`: the state file wins and takes nothing
    // over from the block, not even its `customProviders`. The block itself disappears from the
    // configuration, and unrelated keys such as `channels` survive the rewrite.
    void loadMigratesLegacyBlockAndStripsDisplayName()
    {
        QJsonObject start = json(twoProviders);
        start.insert("quorvexApp", json(R"({"activeServiceSource": "custom", "customProviders": [1]})"));
        start.insert("channels", json(R"({"telegram": {"enabled": true}})"));
        writeConfig(start);
        writeAppState(json(R"({"activeServiceSource": "quorvex"})"));

        AppSettingsManager manager;
        QCOMPARE(manager.settings().activeServiceSource, QStringLiteral("quorvex"));
        QCOMPARE(appState(), json(R"({"activeServiceSource": "quorvex"})"));
        const QJsonObject written = config();
        QVERIFY(!written.contains("quorvexApp"));
        QVERIFY(!at(written, "models.providers.acme").toObject().contains("displayName"));
        QCOMPARE(at(written, "channels.telegram.enabled"), QJsonValue(true));
    }

    void parseModelDictDefaults()
    {
        // One input for several fallbacks: the missing name becomes the id, the 3 is dropped from
        // the input list while "text" stays, 1.5 is no whole number and gives way to 128000, and
        // the absent maxTokens becomes 8192.
        const auto parsed = AppSettingsManager::parseModelDict(json(R"({"id": "x", "input": ["text", 3], "contextWindow": 1.5})"));
        QVERIFY(parsed);
        QCOMPARE(parsed->name, QStringLiteral("x"));
        QCOMPARE(parsed->reasoning, false);
        QCOMPARE(parsed->input, QStringList{"text"});
        QCOMPARE(parsed->contextWindow, 128000);
        QCOMPARE(parsed->maxTokens, 8192);
        QCOMPARE(parsed->cost, PresetModelCost{});
        // The id is the one field without a fallback: without it there is no model at all, even if
        // a name is present.
        QVERIFY(!AppSettingsManager::parseModelDict(json(R"({"name": "no id"})")));
        // A single element that is no object empties the whole result. The valid model `a` is not
        // returned either, so callers get a complete list or none.
        QCOMPARE(AppSettingsManager::parseModels(QJsonArray{json(R"({"id": "a"})"), 1}).size(), 0);
    }

    // The key is what stands before the first slash, so `or/anthropic/c` gives `or` and the rest
    // belongs to the model id. An empty expectation stands for "no provider".
    void activeProviderKey_data()
    {
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("expected");
        QTest::newRow("qualified") << "acme/x" << "acme";
        QTest::newRow("nested") << "or/anthropic/c" << "or";
        QTest::newRow("leading slash") << "/x" << "";
        QTest::newRow("alias") << "x" << "";
    }

    void activeProviderKey()
    {
        QFETCH(QString, primary);
        QFETCH(QString, expected);
        const QJsonObject dict{{"agents", QJsonObject{{"defaults", QJsonObject{{"model", QJsonObject{{"primary", primary}}}}}}}};
        // value_or folds a missing result and an empty key into one, so the rows expecting ""
        // accept both.
        QCOMPARE(AppSettingsManager::activeProviderKey(dict).value_or(QString()), expected);
    }

    // The expected texts leave out `maxConcurrent`, which the test adds to each of them. In the
    // first row the ids a, a, b, c give the primary `P/a`; the second a equals it and is skipped,
    // so b becomes the one fallback, and c appears only in the allowlist. The entry `o/z` comes
    // from the other provider and remains in all rows, also when P has no models.
    void defaultModelUpdate_data()
    {
        QTest::addColumn<QStringList>("modelIds");
        QTest::addColumn<QStringList>("imageIds");
        QTest::addColumn<QString>("expectedDefaults");

        QTest::newRow("primary and one fallback, duplicates skipped")
            << QStringList{"a", "a", "b", "c"} << QStringList{}
            << R"({"model": {"primary": "P/a", "fallbacks": ["P/b"]}, "models": {"P/a": {}, "P/b": {}, "P/c": {}, "o/z": {}}})";
        QTest::newRow("no fallback when all ids are the same")
            << QStringList{"a", "a"} << QStringList{"a"}
            << R"({"model": {"primary": "P/a"}, "imageModel": {"primary": "P/a"}, "models": {"P/a": {}, "o/z": {}}})";
        // An id that already starts with the provider key is not prefixed again: `P/x` stays `P/x`
        // and does not become `P/P/x`, while y becomes `P/y`.
        QTest::newRow("an already qualified id is the same model in primary and allowlist")
            << QStringList{"P/x", "y"} << QStringList{}
            << R"({"model": {"primary": "P/x", "fallbacks": ["P/y"]}, "models": {"P/x": {}, "P/y": {}, "o/z": {}}})";
        QTest::newRow("no models: model and image model removed")
            << QStringList{} << QStringList{} << R"({"models": {"o/z": {}}})";
    }

    void defaultModelUpdate()
    {
        QFETCH(QStringList, modelIds);
        QFETCH(QStringList, imageIds);
        QFETCH(QString, expectedDefaults);
        // The model listed under P is called `ignored` because P's ids must come from the modelIds
        // argument. A result containing `P/ignored` would fail the comparison.
        const QJsonObject providers = json(R"({"P": {"models": [{"id": "ignored"}]}, "o": {"models": [{"id": "z"}]}})");
        // The old primary and image model have to be replaced, or removed when there is nothing to
        // put in their place, while `maxConcurrent` has to pass through untouched.
        const QJsonObject before = json(R"({"model": {"primary": "old/x"}, "imageModel": {"primary": "old/i"}, "maxConcurrent": 4})");
        const QJsonObject after = AppSettingsManager::updatedAgentDefaults(
            before, {"P", modelIds, imageIds, providers}, AppSettingsManager::DefaultModelWriter::SettingsSave);
        QJsonObject expected = QJsonDocument::fromJson(expectedDefaults.toUtf8()).object();
        expected.insert("maxConcurrent", 4);
        QCOMPARE(after, expected);
        // Does not depend on the row: the allowlist builder has to apply the same prefix rule as
        // the primary, or the two would name one model differently.
        QVERIFY(AppSettingsManager::runtimeModelEntries("P", QStringList{"P/x"}).contains("P/x"));
    }

    void agentRetargeting()
    {
        const QJsonArray list = QJsonDocument::fromJson(R"([
            {"id": "old-custom", "model": "acme/a1"},
            {"id": "unknown-provider", "model": "openai/gpt"},
            {"id": "other-configured", "model": "zed/z"},
            {"id": "alias", "model": "fast"},
            {"id": "no-model"}
        ])").array();
        // The arguments are the new model, the custom provider used before, the hosted key and the
        // configured keys. An agent moves when its provider is the earlier one (acme) or is not
        // configured (openai). `zed/z` stays as zed is configured, and `fast` stays because it
        // names no provider.
        const QJsonArray out = AppSettingsManager::retargetedAgents(list, QStringLiteral("quorvex/m1"), QStringLiteral("acme"),
                                                                    "quorvex", {"quorvex", "acme", "zed"});
        QStringList models;
        for (const QJsonValue &agent : out)
            models.append(agent.toObject().value("model").toString());
        // A missing model reads as an empty string, so the last entry shows that an agent without
        // a model was not given one.
        QCOMPARE(models, (QStringList{"quorvex/m1", "quorvex/m1", "zed/z", "fast", ""}));
        // Without a new model there is nothing to move agents to, so the list comes back unchanged
        // even though the empty key list makes each provider in it count as unconfigured.
        QCOMPARE(AppSettingsManager::retargetedAgents(list, std::nullopt, "acme", "quorvex", {}), list);
    }

    void normalizedCustomProviders_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("selected first") << "Beta" << QStringList{"Beta", "acme"};
        QTest::newRow("case-insensitive order") << "none" << QStringList{"acme", "Beta"};
    }

    // The input also holds the hosted key and a blank one, and neither may appear in the result.
    // Plain character order would put `Beta` before `acme`, as capitals sort first, so the second
    // row shows that case is ignored and the first that the selected key overrides the order.
    void normalizedCustomProviders()
    {
        QFETCH(QString, selected);
        const QList<ConfiguredCustomProvider> input{{"Beta", {}, {}, {}, {}}, {"quorvex", {}, {}, {}, {}},
                                                    {"acme", {}, {}, {}, {}}, {"  ", {}, {}, {}, {}}};
        QStringList keys;
        for (const auto &p : AppSettingsManager::normalizedCustomProviders(input, selected, std::nullopt))
            keys.append(p.key);
        QTEST(keys, "expected");
    }

    // Starts from a file full of keys and values the save should respect, replaces acme's models
    // and the port, and then checks the result section by section.
    void saveKeepsUnknownKeysAndRebuildsProviders()
    {
        QJsonObject start = json(twoProviders);
        start.insert("channels", json(R"({"telegram": {"enabled": true}})"));
        start.insert("futureKey", json(R"({"nested": [1, 2]})"));
        start.insert("gateway", json(R"({"mode": "remote", "bind": "lan", "auth": {"mode": "password", "token": "t"}})"));
        // No provider zed is configured in this file, so the second agent is expected to move to
        // the new primary along with the first.
        start.insert("agents", json(R"({"list": [{"id": "main", "model": "acme/a1"}, {"id": "x", "model": "zed/z"}]})"));
        writeConfig(start);

        AppSettingsManager manager;
        // Edits go into a copy and reach the manager only through setSettings(), which has to come
        // before saveToFile().
        AppSettings s = manager.settings();
        QCOMPARE(s.selectedProviderKey, QStringLiteral("acme"));
        s.gatewayPort = 19002;
        s.configuredModels = {model("b1"), model("b2", {"text", "image"})};
        manager.setSettings(s);
        QVERIFY(manager.saveToFile());

        const QJsonObject out = config();
        QCOMPARE(out.value("futureKey"), start.value("futureKey"));
        QCOMPARE(out.value("channels"), start.value("channels"));
        // The existing `remote` and `password` modes are kept; defaults for them apply only where
        // the file has none. Only the port is new here.
        QCOMPARE(out.value("gateway"), json(R"({"mode": "remote", "bind": "lan", "port": 19002, "auth": {"mode": "password", "token": "t"}})"));
        QCOMPARE(at(out, "models.mode"), QJsonValue("merge"));
        QCOMPARE(at(out, "models.providers.quorvex"), at(start, "models.providers.quorvex"));
        // keys() returns the names sorted, so the expected lists are alphabetical and say nothing
        // about the order in the file. `displayName` is absent from the list on purpose.
        QCOMPARE(at(out, "models.providers.acme").toObject().keys(), (QStringList{"api", "apiKey", "baseUrl", "models"}));
        // b1 comes first and becomes the primary, b2 the fallback. As b2 is the only one with
        // "image" in its input, it is also the image model.
        QCOMPARE(at(out, "agents.defaults.model"), QJsonValue(json(R"({"primary": "acme/b1", "fallbacks": ["acme/b2"]})")));
        QCOMPARE(at(out, "agents.defaults.imageModel"), QJsonValue(json(R"({"primary": "acme/b2"})")));
        // The allowlist drops a1 and a2 with the models they named and gains the new ids, while
        // the hosted provider's m1 stays listed although it is not the active source.
        QCOMPARE(at(out, "agents.defaults.models").toObject().keys(), (QStringList{"acme/b1", "acme/b2", "quorvex/m1"}));
        QCOMPARE(at(out, "agents.list").toArray().at(1).toObject().value("model"), QJsonValue("acme/b1"));
        QCOMPARE(appState(), json(R"({"activeServiceSource": "custom", "selectedCustomProviderKey": "acme"})"));
        QVERIFY(QFile::permissions(home->filePath(".orvane/orvane.json")) & QFileDevice::WriteOwner);
        // The configuration holds keys and tokens, so after a save neither the group nor others
        // may read it.
        QVERIFY(!(QFile::permissions(home->filePath(".orvane/orvane.json")) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
    }

    // A save leaves every value outside the keys it writes as it was: unknown
    // keys of providers and models, fallbacks, a provider written as a text.
    void aSaveKeepsWhatItDoesNotModel_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("no change") << false;
        QTest::newRow("port, key and models edited") << true;
    }

    void aSaveKeepsWhatItDoesNotModel()
    {
        QFETCH(bool, edited);
        const QJsonObject start = json(unmodelledKeys);
        // json() hides parse errors, and an empty start would make the comparisons below
        // meaningless, so the literal is checked first.
        QVERIFY(!start.isEmpty());
        writeConfig(start);
        AppSettingsManager manager;
        QCOMPARE(manager.settings().selectedProviderKey, u"acme"_s);
        QJsonObject expected = start;
        if (edited) {
            AppSettings s = manager.settings();
            s.gatewayPort = 19001;
            s.modelApiKey = u"new-key"_s;
            // Index 1 is a2. Leaving a1 in place matters, as its `compat` and its cost `unit` are
            // the unknown keys that have to survive an edit of the list around them.
            s.configuredModels.removeAt(1);
            s.configuredModels.append(model(u"a3"_s));
            manager.setSettings(s);
            // The models list is the app's: a2 goes, a3 comes without unknown keys.
            QJsonArray models = at(start, u"models.providers.acme.models"_s).toArray();
            // Only the keys outside savedPaths matter here. The saved a3 gets a full cost object
            // whose four keys are cut out before the comparison, leaving `"cost": {}`, so the
            // expected element has to have one as well.
            models.replace(1, json(R"({"id": "a3", "cost": {}})"));
            // toObject() and toArray() return copies, so the change is carried outwards by hand:
            // models into acme, acme into providers, providers into the models object, and that
            // into the expected document.
            QJsonObject acme = at(start, u"models.providers.acme"_s).toObject();
            acme.insert(u"models"_s, models);
            QJsonObject providers = at(start, u"models.providers"_s).toObject();
            providers.insert(u"acme"_s, acme);
            QJsonObject modelsObject = start.value(u"models"_s).toObject();
            modelsObject.insert(u"providers"_s, providers);
            expected.insert(u"models"_s, modelsObject);
        }
        QVERIFY(manager.saveToFile());
        const QJsonObject out = config();
        // Removes the written keys from both sides and compares the rest. The allowlist is cut out
        // too, since a save adds and drops entries there; the lines below check it separately. The
        // fallbacks are not cut out, so they have to be unchanged in both rows.
        QCOMPARE(withoutPaths(out, savedPaths + QStringList{u"agents.defaults.models"_s}),
                 withoutPaths(expected, savedPaths + QStringList{u"agents.defaults.models"_s}));
        QCOMPARE(at(out, u"agents.defaults.models.acme/a1"_s), QJsonValue(json(R"({"alias": "fast"})")));
        QCOMPARE(at(out, u"agents.defaults.models.quorvex/m1"_s), at(start, u"agents.defaults.models.quorvex/m1"_s));
        // With no edit the whole document has to come back equal, including the keys a save
        // writes, so loading and saving may not add defaults or lose anything in this file.
        if (!edited) {
            QCOMPARE(out, start);
            return;
        }
        QCOMPARE(at(out, u"gateway.port"_s), QJsonValue(19001));
        QCOMPARE(at(out, u"models.providers.acme.apiKey"_s), QJsonValue(u"new-key"_s));
        QCOMPARE(at(out, u"agents.defaults.models"_s).toObject().keys(),
                 (QStringList{u"acme/a1"_s, u"acme/a3"_s, u"quorvex/m1"_s}));
    }

    // The fallbacks the models page keeps stay while the primary does; a new
    // primary gets the app's own fallback.
    void fallbacksFollowThePrimary()
    {
        QJsonObject defaults = json(R"({"model": {"primary": "P/a", "fallbacks": ["x/1", "x/2"]}})");
        const QJsonObject providers = json(R"({"P": {}})");
        // The lambda only reads `defaults`, so each call starts from the primary `P/a` with its
        // two foreign fallbacks and the cases do not build on one another.
        const auto save = [&](const QStringList &modelIds) {
            return AppSettingsManager::updatedAgentDefaults(defaults, {"P", modelIds, {}, providers},
                                                            AppSettingsManager::DefaultModelWriter::SettingsSave);
        };
        // a is still first, so both fallbacks stay and b is not added to them. With b, c the
        // primary changes and the old list gives way to `P/c`. With b alone there is no second
        // model, so the `fallbacks` key is absent altogether.
        QCOMPARE(at(save({"a", "b"}), "model"), QJsonValue(json(R"({"primary": "P/a", "fallbacks": ["x/1", "x/2"]})")));
        QCOMPARE(at(save({"b", "c"}), "model"), QJsonValue(json(R"({"primary": "P/b", "fallbacks": ["P/c"]})")));
        QCOMPARE(at(save({"b"}), "model"), QJsonValue(json(R"({"primary": "P/b"})")));
    }

    // A provider is removed only when the user removed it; one the app never
    // read (a text, or added to the file since the app read it) stays.
    void onlyAProviderTheUserRemovedGoes()
    {
        writeConfig(json(R"({"models": {"providers": {"acme": {"models": [{"id": "a1"}]}, "zed": {"baseUrl": "https:\/\/z"},
                                                      "plain": "text"}}})"));
        AppSettingsManager manager;
        AppSettings s = manager.settings();
        // acme and zed; `plain` is a text and is not read as a provider.
        QCOMPARE(s.customProviders.size(), 2);
        s.customProviders.removeIf([](const ConfiguredCustomProvider &p) { return p.key == u"zed"_s; });
        manager.setSettings(s);
        // Changes the file behind the manager's back: zed is still in it and `added` is new. The
        // save therefore has to tell a provider the user removed from one the manager has not
        // seen, and merge with the file as it is now.
        QJsonObject later = config();
        QJsonObject providers = at(later, u"models.providers"_s).toObject();
        providers.insert(u"added"_s, json(R"({"baseUrl": "https:\/\/added"})"));
        later.insert(u"models"_s, QJsonObject{{u"providers"_s, providers}});
        writeConfig(later);

        QVERIFY(manager.saveToFile());
        QCOMPARE(at(config(), u"models.providers"_s).toObject().keys(), (QStringList{u"acme"_s, u"added"_s, u"plain"_s}));
        QCOMPARE(at(config(), u"models.providers.plain"_s), QJsonValue(u"text"_s));

        // A provider saved once and then removed goes, also without a reload.
        s.customProviders.clear();
        // acme was in the file at load and written by the first save. Leaving it out of both the
        // selection and the custom list now counts as removing it, whereas `plain` stays as
        // before.
        s.selectedProviderKey = u"added"_s;
        s.modelBaseUrl = u"https://added"_s;
        s.configuredModels.clear();
        manager.setSettings(s);
        QVERIFY(manager.saveToFile());
        QCOMPARE(at(config(), u"models.providers"_s).toObject().keys(), (QStringList{u"added"_s, u"plain"_s}));
    }

    void aHostedWriteKeepsTheEntrysUnknownKeys()
    {
        writeConfig(json(unmodelledKeys));
        // The last argument is false, so the entry is written without being activated. The stored
        // m1 has a `compat` key that the new model does not carry; it has to be taken over from
        // the entry with the same id.
        QVERIFY(AppSettingsManager::writeQuorvexProvider("qk2", {model("m1")}, "https://q", false));
        QCOMPARE(at(config(), u"models.providers.quorvex.headers"_s), QJsonValue(json(R"({"X": "y"})")));
        QCOMPARE(at(config(), u"models.providers.quorvex.models"_s).toArray().at(0).toObject().value(u"compat"_s),
                 QJsonValue(QJsonObject{}));
        QCOMPARE(at(config(), u"models.providers.quorvex.apiKey"_s), QJsonValue(u"qk2"_s));
    }

    void saveWithHostedSourceKeepsHostedEntry()
    {
        writeConfig(json(twoProviders));
        writeAppState(json(R"({"activeServiceSource": "quorvex"})"));
        AppSettingsManager manager;
        QVERIFY(manager.saveToFile());
        const QJsonObject out = config();
        // The stored entry has no `api` and its model only an id. The save may not fill in either,
        // so the entry is compared with the original as a whole.
        QJsonObject hosted = at(json(twoProviders), "models.providers.quorvex").toObject();
        QCOMPARE(at(out, "models.providers.quorvex"), QJsonValue(hosted));
        QCOMPARE(at(out, "agents.defaults.model.primary"), QJsonValue("quorvex/m1"));
        QVERIFY(at(out, "models.providers.acme").isObject());
    }

    // With no models there is no primary to write, so `model` and `imageModel` are removed and no
    // allowlist is created, while the provider itself gets an empty model list. The agent keeps
    // `gone/x` although that provider is not configured, because there is no model to move it to.
    void saveOfNewProviderWithOnlyBaseUrl()
    {
        writeConfig(json(R"({"agents": {"defaults": {"model": {"primary": "old/x"}, "imageModel": {"primary": "old/i"}},
                                        "list": [{"id": "a", "model": "gone/x"}]}})"));
        AppSettingsManager manager;
        AppSettings s = manager.settings();
        s.selectedProviderKey = "fresh";
        s.modelBaseUrl = "https://fresh";
        manager.setSettings(s);
        QVERIFY(manager.saveToFile());
        const QJsonObject out = config();
        QCOMPARE(at(out, "models.providers.fresh.baseUrl"), QJsonValue("https://fresh"));
        QCOMPARE(at(out, "models.providers.fresh.models"), QJsonValue(QJsonArray{}));
        QVERIFY(!at(out, "agents.defaults").toObject().contains("model"));
        QVERIFY(!at(out, "agents.defaults").toObject().contains("imageModel"));
        QVERIFY(!at(out, "agents.defaults").toObject().contains("models"));
        QCOMPARE(at(out, "agents.list").toArray().at(0).toObject().value("model"), QJsonValue("gone/x"));
    }

    void saveNeverWritesAnEmptyToken()
    {
        writeConfig(json(R"({"gateway": {"auth": {"mode": "token", "token": "keep-me"}}})"));
        AppSettingsManager manager;
        AppSettings s = manager.settings();
        // An empty token in the settings is not taken as a wish to delete it: the one in the file
        // stays.
        s.gatewayAuthToken.clear();
        manager.setSettings(s);
        QVERIFY(manager.saveToFile());
        QCOMPARE(at(config(), "gateway.auth.token"), QJsonValue("keep-me"));

        writeConfig(json(R"({"gateway": {}})"));
        QVERIFY(manager.saveToFile());
        QCOMPARE(at(config(), "gateway.auth.mode"), QJsonValue("token"));
        // With no auth section in the file there is nothing to keep, so the save has to supply a
        // token of its own. The minimum of 32 characters also rules out that the 7 characters of
        // `keep-me` were written again.
        QVERIFY(at(config(), "gateway.auth.token").toString().size() >= 32);
    }

    void corruptConfigurationIsNeverOverwritten()
    {
        const QByteArray broken = "{\"gateway\": {\"port\": 18789,";
        home->writeFile(".orvane/orvane.json", broken);
        AppSettingsManager manager;
        QVERIFY(!manager.saveToFile());
        QVERIFY(manager.lastSaveError().contains("orvane.json"));
        // Passing true asks for activation, which normally records the source in the state file.
        // The failed write has to stop that step too, as the last check shows.
        QVERIFY(!AppSettingsManager::writeQuorvexProvider("k", {model("m1")}, "https://q", true));
        QCOMPARE(home->readFile(".orvane/orvane.json"), broken);
        QVERIFY(!appStateExists());
    }

    // A value of another type where a write edits in place is refused, with
    // its key, and neither file changes.
    void wrongTypedValuesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("hostedWrite");
        QTest::addColumn<QString>("key");
        QTest::newRow("models a list, saved") << QByteArray(R"({"models": [1, 2]})") << false << u"models"_s;
        QTest::newRow("models a list, hosted") << QByteArray(R"({"models": [1, 2]})") << true << u"models"_s;
        QTest::newRow("providers a number") << QByteArray(R"({"models": {"providers": 5}})") << true
                                            << u"models.providers"_s;
        QTest::newRow("agents text") << QByteArray(R"({"agents": "main"})") << false << u"agents"_s;
        QTest::newRow("agent defaults a list") << QByteArray(R"({"agents": {"defaults": []}})") << true
                                               << u"agents.defaults"_s;
        QTest::newRow("gateway a number") << QByteArray(R"({"gateway": 18789})") << false << u"gateway"_s;
        QTest::newRow("gateway auth text") << QByteArray(R"({"gateway": {"auth": "t"}})") << false << u"gateway.auth"_s;
    }

    void wrongTypedValuesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, hostedWrite);
        QFETCH(QString, key);
        home->writeFile(".orvane/orvane.json", content);
        AppSettingsManager manager;
        QString error;
        if (hostedWrite) {
            // Activation is requested because a hosted write without it leaves the agents section
            // alone, and the `agents.defaults` row would then have nothing to refuse.
            const auto written = AppSettingsManager::writeQuorvexProvider("k", {model("m1")}, "https://q", true);
            // QVERIFY leaves the test function when it fails, so error() below is reached only
            // when there is an error to read.
            QVERIFY(!written);
            QCOMPARE(written.error().kind, ConfigFileError::Kind::WrongType);
            error = written.error().localizedDescription();
        } else {
            QVERIFY(!manager.saveToFile());
            error = manager.lastSaveError();
        }
        // The quotes are part of the search, so an error naming "models.providers" does not pass
        // for one naming "models".
        QVERIFY2(error.contains(u'"' + key + u'"'), qPrintable(error));
        QCOMPARE(home->readFile(".orvane/orvane.json"), content);
        QVERIFY(!appStateExists());
    }

    // The app's own file: a value of a key it writes that is no text is kept
    // in a copy before it is replaced.
    void aWrongTypedAppStateValueIsKeptBeforeItIsReplaced()
    {
        // The list under `activeServiceSource` is the value of the wrong type. The file as a whole
        // is valid, so `other` has to be carried over into the new one.
        const QByteArray content = R"({"activeServiceSource": [1, 2], "other": true})";
        home->writeFile(".orvane/quorvex-app-state.json", content);
        AppSettingsManager::updateAppState(QStringLiteral("custom"), std::nullopt);
        QCOMPARE(appState(), json(R"({"activeServiceSource": "custom", "other": true})"));
        const QStringList copies =
            QDir(home->filePath(".orvane")).entryList({QStringLiteral("quorvex-app-state.json.replaced-*")});
        QCOMPARE(copies.size(), 1);
        // The copy is compared byte for byte, so it has to be the original file and not a
        // serialised form of it.
        QCOMPARE(home->readFile(".orvane/" + copies.first()), content);
        AppSettingsManager::updateAppState(QStringLiteral("quorvex"), std::nullopt);
        // The second update replaces a proper text value, so no further copy may appear.
        QCOMPARE(QDir(home->filePath(".orvane")).entryList({QStringLiteral("quorvex-app-state.json.replaced-*")}).size(), 1);
    }

    // No file is written first, so the configuration folder is missing. A settings save fails in
    // that case, unlike a hosted write, which creates the folder. The state file is not written
    // when the configuration could not be.
    void saveFailsWithoutFolderAndRecordsNoAppState()
    {
        AppSettingsManager manager;
        QVERIFY(!manager.saveToFile());
        QVERIFY(!appStateExists());
    }

    // Activation moves the defaults and the agent from acme to the hosted models: m1 becomes the
    // primary, m2 the fallback and, being the only one that takes images, the image model.
    // `acme/a1` stays in the allowlist because acme is still configured.
    void hostedWriteWithActivation()
    {
        writeConfig(json(R"({"models": {"providers": {"acme": {"models": [{"id": "a1"}]}}},
                             "agents": {"defaults": {"model": {"primary": "acme/a1"}, "imageModel": {"primary": "acme/a1"}},
                                        "list": [{"id": "x", "model": "acme/a1"}]}})"));
        QVERIFY(AppSettingsManager::writeQuorvexProvider("qk", {model("m1"), model("m2", {"text", "image"})}, "https://q", true));
        const QJsonObject out = config();
        QCOMPARE(at(out, "agents.defaults.model"), QJsonValue(json(R"({"primary": "quorvex/m1", "fallbacks": ["quorvex/m2"]})")));
        QCOMPARE(at(out, "agents.defaults.imageModel"), QJsonValue(json(R"({"primary": "quorvex/m2"})")));
        QCOMPARE(at(out, "agents.defaults.models").toObject().keys(), (QStringList{"acme/a1", "quorvex/m1", "quorvex/m2"}));
        QCOMPARE(at(out, "agents.list").toArray().at(0).toObject().value("model"), QJsonValue("quorvex/m1"));
        QCOMPARE(at(out, "models.providers.quorvex.api"), QJsonValue("openai-completions"));
        // There was no state file before, so the key acme comes from the configuration. It is
        // recorded next to the hosted source, which preserves the custom selection while quorvex
        // is active.
        QCOMPARE(appState(), json(R"({"activeServiceSource": "quorvex", "selectedCustomProviderKey": "acme"})"));
    }

    void hostedWriteWithoutActivationTouchesOnlyTheEntry()
    {
        const QJsonObject agents = json(R"({"defaults": {"model": {"primary": "acme/a1"}}, "list": [{"id": "x", "model": "acme/a1"}]})");
        writeConfig(QJsonObject{{"models", json(R"({"providers": {"acme": {}}})")}, {"agents", agents}});
        QVERIFY(AppSettingsManager::writeQuorvexProvider("qk", {model("m1")}, "https://q", false));
        QCOMPARE(config().value("agents"), QJsonValue(agents));
        // Only the custom selection is recorded. No source is written, as nothing was activated,
        // and above the agents section has not even gained an allowlist.
        QCOMPARE(appState(), json(R"({"selectedCustomProviderKey": "acme"})"));
    }

    void hostedWriteWithEmptyModelListAndNoFolder()
    {
        QVERIFY(AppSettingsManager::writeQuorvexProvider("qk", {}, "https://q", true));
        const QJsonObject out = config();
        QVERIFY(!at(out, "agents.defaults").toObject().contains("model"));
        // An empty allowlist is written here, whereas a settings save without models leaves the
        // key out.
        QCOMPARE(at(out, "agents.defaults.models"), QJsonValue(QJsonObject{}));
        // The folder was created by the write itself, and group and others may not read it. The
        // mask leaves just those two bits, so the owner's permissions do not affect the
        // comparison.
        QCOMPARE(QFile::permissions(home->filePath(".orvane")) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions{});
    }

    // Empty texts mean that the file is not written. A stored source decides first, then the
    // provider of the default model, then which providers exist: with acme beside quorvex and no
    // default the answer is false, with quorvex alone or no provider it is true.
    void shouldAutoApply_data()
    {
        QTest::addColumn<QString>("configText");
        QTest::addColumn<QString>("appStateText");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no configuration") << "" << "" << true;
        QTest::newRow("hosted only") << R"({"models": {"providers": {"quorvex": {}}}})" << "" << true;
        QTest::newRow("hosted and custom, no default") << R"({"models": {"providers": {"quorvex": {}, "acme": {}}}})" << "" << false;
        QTest::newRow("stored custom wins") << R"({"models": {"providers": {"quorvex": {}}}})"
                                            << R"({"activeServiceSource": "custom"})" << false;
        // The hosted provider has no entry here; the primary `quorvex/m` is enough for true even
        // though acme is the only one configured.
        QTest::newRow("default model on hosted") << R"({"models": {"providers": {"acme": {}}},
                                                       "agents": {"defaults": {"model": {"primary": "quorvex/m"}}}})"
                                                 << "" << true;
        QTest::newRow("no providers") << R"({"gateway": {}})" << "" << true;
    }

    void shouldAutoApply()
    {
        QFETCH(QString, configText);
        QFETCH(QString, appStateText);
        if (!configText.isEmpty())
            writeConfig(QJsonDocument::fromJson(configText.toUtf8()).object());
        if (!appStateText.isEmpty())
            writeAppState(QJsonDocument::fromJson(appStateText.toUtf8()).object());
        QTEST(AppSettingsManager::shouldAutoApplyQuorvexProvider(), "expected");
    }

    void appStateRecord()
    {
        // A state file with neither of the two known keys counts as no record: reading it gives
        // nothing and also deletes the file.
        writeAppState(json(R"({"customProviders": []})"));
        QVERIFY(!AppSettingsManager::readAppStateDict(std::nullopt));
        QVERIFY(!appStateExists());

        writeAppState(json(R"({"activeServiceSource": "custom", "selectedCustomProviderKey": "acme"})"));
        // No value for the source means "keep what is stored", so `custom` stays. The hosted key
        // is not a valid custom selection, so passing it removes the stored acme instead of
        // replacing it.
        AppSettingsManager::updateAppState(std::nullopt, QStringLiteral("quorvex"));
        QCOMPARE(appState(), json(R"({"activeServiceSource": "custom"})"));

        writeAppState(json(R"({"selectedCustomProviderKey": "acme"})"));
        // For the selected key, no value means "remove". With no source stored either, nothing is
        // left to record, and the file is deleted rather than written empty.
        AppSettingsManager::updateAppState(std::nullopt, std::nullopt);
        QVERIFY(!appStateExists());
    }

    // The content is either cut off or valid JSON of the wrong shape, and both count as
    // unreadable. The last row makes sure that the original is kept even when no new file takes
    // its place.
    void unreadableAppStateIsKeptAsideBeforeItIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("recordsSource"); // false: the update leaves nothing to record
        QTest::newRow("truncated, then written") << QByteArray("{\"activeServiceSource\": \"cus") << true;
        QTest::newRow("array, then written") << QByteArray("[1]") << true;
        QTest::newRow("truncated, then emptied") << QByteArray("{") << false;
    }

    void unreadableAppStateIsKeptAsideBeforeItIsReplaced()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, recordsSource);
        home->writeFile(".orvane/quorvex-app-state.json", content);
        AppSettingsManager::updateAppState(recordsSource ? std::optional(QStringLiteral("custom")) : std::nullopt, std::nullopt);
        if (recordsSource)
            QCOMPARE(appState(), json(R"({"activeServiceSource": "custom"})"));
        else
            QVERIFY(!appStateExists());
        // A file that cannot be read as an object gets the ending `.corrupt-`, while a readable
        // one with a single wrong value gets `.replaced-`, so the name tells the two cases apart.
        const QStringList aside = QDir(home->filePath(".orvane")).entryList({QStringLiteral("quorvex-app-state.json.corrupt-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(home->readFile(".orvane/" + aside.first()), content);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc output has to be
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_AppSettingsManager)
#include "tst_AppSettingsManager.moc"
