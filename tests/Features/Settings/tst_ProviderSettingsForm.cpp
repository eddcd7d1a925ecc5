/*
 * Drives the provider settings form over a temporary home and compares four places after a save:
 * the form's fields, the settings in memory, the configuration file and the dashboard's notices.
 * init() builds a fresh harness for each test or table row, so nothing carries over. Failing
 * writes are brought about by breakConfigFile(), and HeldModelServer keeps a model fetch open
 * while a test changes other things. The recurring rule is that a failed write leaves settings and
 * file untouched.
 */
#include "DashboardHarness.h"

#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Localization/I18n.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

// Answers a model-list request only when told to, so a test can act while the fetch runs.
class HeldModelServer : public QTcpServer
{
public:
    HeldModelServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // The sockets are only kept, not read or answered. The server stays their owner, as
            // the parent of the sockets it hands out.
            while (QTcpSocket *socket = nextPendingConnection())
                m_sockets.append(socket);
        });
    }
    QString base() const { return u"http://127.0.0.1:%1/v1"_s.arg(serverPort()); }
    // True as soon as a connection has come in, which is enough to know that the fetch is under
    // way.
    bool hasRequest() const { return !m_sockets.isEmpty(); }
    // Sends the same response to all connections held so far; one that arrives later gets nothing
    // from this call.
    void answer(int status, const QByteArray &body)
    {
        for (QTcpSocket *socket : std::as_const(m_sockets)) {
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size())
                          + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        }
    }

private:
    QList<QTcpSocket *> m_sockets;
};

// Derives the other values from the key, so entries are easy to tell apart: alpha gets the model
// alpha-model and the API key sk-alpha. Two calls with the same arguments give equal entries,
// which lets a test delete a provider by building it again.
ConfiguredCustomProvider provider(const QString &key, const QString &baseUrl = u"https://api.example.com/v1"_s)
{
    PresetModel model;
    model.id = key + u"-model"_s;
    model.name = model.id;
    model.input = {u"text"_s};
    // Filled by position, so the values must follow the order of the struct's fields.
    return {key, baseUrl, u"sk-"_s + key, u"openai-completions"_s, {model}};
}

// Keeps the registry's order, so a comparison covers that too.
QStringList keys(const QList<ConfiguredCustomProvider> &providers)
{
    QStringList result;
    for (const ConfiguredCustomProvider &entry : providers)
        result.append(entry.key);
    return result;
}

// Looks the text up as the app does, so the tests check which message is shown and not its wording
// in one language.
QString message(const char *key)
{
    return I18n::t(QString::fromLatin1(key));
}

} // namespace

// The settings form as the app wires it to the dashboard: saves, the
// provider-only write and the custom provider registry, over a temporary home.
class tst_ProviderSettingsForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<DashboardHarness> h;

    // Reads the file anew on each call, so it shows what was really written. A file that isn't a
    // JSON object gives an empty object.
    QJsonObject config() const { return QJsonDocument::fromJson(h->home.readFile(u".orvane/orvane.json"_s)).object(); }
    // Valid JSON, but a list where the configuration needs an object. Writes are expected to fail
    // on it and leave it alone.
    void breakConfigFile() const { h->home.writeFile(u".orvane/orvane.json"_s, "[1]"); }

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<DashboardHarness>();
        h->home.writeFile(u".orvane/orvane.json"_s, R"({"gateway":{"port":18789}})");
        // Loaded before build(), so the dashboard starts with port 18789 already in its settings.
        h->settings.loadFromFile();
        h->build();
    }
    // Destroys the harness after each row as well, before init() makes the next one.
    void cleanup() { h.reset(); }

    void portRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored"); // 0: rejected, the file keeps 18789
        // The plus sign is accepted as input but not stored: the file gets the number 8080.
        QTest::newRow("plus sign") << u"+8080"_s << 8080;
        QTest::newRow("leading blank") << u" 8080"_s << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("zero") << u"0"_s << 0;
        QTest::newRow("one") << u"1"_s << 1;
        QTest::newRow("highest") << u"65535"_s << 65535;
        QTest::newRow("above") << u"65536"_s << 0;
        QTest::newRow("negative") << u"-1"_s << 0;
    }

    void portRule()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        h->form().setEditedPort(typed);
        QCoro::waitFor(h->form().saveConfiguration());
        QVERIFY(!h->vm().isPerformingAction());
        // For a rejected port, 0 in the table stands for the 18789 written by init(). The file and
        // the settings in memory are checked separately, as either could change without the other.
        QCOMPARE(config()[u"gateway"_s][u"port"_s].toInt(), stored ? stored : 18789);
        QCOMPARE(h->settings.settings().gatewayPort, stored ? stored : 18789);
        if (stored) {
            QCOMPARE(h->vm().successMessage(), message("dashboard.config.toast.saved"));
            // After a save the field shows the stored number, so "+8080" turns into "8080".
            QCOMPARE(h->form().editedPort(), QString::number(stored));
        } else {
            QCOMPARE(h->vm().errorMessage(), message("dashboard.config.error.invalidPort"));
            // A rejected text stays in the field as typed, so that it can be corrected.
            QCOMPARE(h->form().editedPort(), typed);
        }
    }

    // A failed write leaves the stored settings as they were; the form keeps what was typed.
    void failedSaveRestoresTheSettings()
    {
        h->form().setEditedPort(u"9000"_s);
        h->form().setEditedAuthToken(u"typed-token"_s);
        breakConfigFile();
        // Taken after the fields were edited: editing alone doesn't touch the settings, and the
        // failed save must not either.
        const AppSettings before = h->settings.settings();
        QCoro::waitFor(h->form().saveConfiguration());
        QCOMPARE(h->vm().errorMessage(), message("dashboard.config.error.saveFailed"));
        QVERIFY(!h->vm().showSuccess());
        QCOMPARE(h->settings.settings(), before);
        QCOMPARE(h->form().editedPort(), u"9000"_s);
        QCOMPARE(h->form().editedAuthToken(), u"typed-token"_s);
    }

    // The two ways to write the hosted provider must leave the same result, so one set of checks
    // serves both rows.
    void hostedKeyIsWrittenTrimmed_data()
    {
        QTest::addColumn<bool>("fullSave");
        QTest::newRow("full save") << true;
        QTest::newRow("provider-only write") << false;
    }

    void hostedKeyIsWrittenTrimmed()
    {
        QFETCH(bool, fullSave);
        h->form().setEditedActiveServiceSource(u"quorvex"_s);
        h->form().setEditedQuorvexApiKey(u" sk-qvx-1\n"_s);
        if (fullSave)
            QCoro::waitFor(h->form().saveConfiguration());
        else
            QVERIFY(QCoro::waitFor(h->form().persistProviderConfiguration(true)));
        // A missing level in this chain gives an undefined value, and the checks below then fail
        // on empty texts instead of crashing.
        const QJsonObject hosted = config()[u"models"_s][u"providers"_s][u"quorvex"_s].toObject();
        QCOMPARE(hosted[u"apiKey"_s].toString(), u"sk-qvx-1"_s);
        QCOMPARE(hosted[u"baseUrl"_s].toString(), h->form().hostedProviderBaseUrl());
        QCOMPARE(h->vm().successMessage(), message("dashboard.config.toast.saved"));
        QCOMPARE(h->settings.settings().activeServiceSource, u"quorvex"_s);
    }

    // The causes are kept apart: a blank key with a sound file, and a good key with a file that
    // can't be updated. Both must end in the same message and change nothing.
    void hostedWriteFailures_data()
    {
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<bool>("brokenFile");
        QTest::newRow("blank key") << u"  "_s << false;
        QTest::newRow("unwritable configuration") << u"sk-1"_s << true;
    }

    void hostedWriteFailures()
    {
        QFETCH(QString, apiKey);
        QFETCH(bool, brokenFile);
        if (brokenFile)
            breakConfigFile();
        // Read after the file may have been broken, so the comparison at the end also shows that a
        // failed write doesn't replace the broken content.
        const QByteArray fileBefore = h->home.readFile(u".orvane/orvane.json"_s);
        const AppSettings before = h->settings.settings();
        h->form().setEditedActiveServiceSource(u"quorvex"_s);
        h->form().setEditedQuorvexApiKey(apiKey);
        QVERIFY(!QCoro::waitFor(h->form().persistProviderConfiguration(true)));
        QCOMPARE(h->vm().errorMessage(), message("dashboard.config.error.saveFailed"));
        QVERIFY(!h->vm().showSuccess());
        QCOMPARE(h->settings.settings(), before);
        QCOMPARE(h->home.readFile(u".orvane/orvane.json"_s), fileBefore);
        // The flag must come down after a failure too, because a write is refused while it is set.
        QVERIFY(!h->form().isPersistingProviderConfiguration());
    }

    void registryWriteAndFailedWriteRestores()
    {
        // The empty registry, kept to show at the end that a snapshot really covers the custom
        // providers.
        const ProviderConfigurationSnapshot snapshot = h->form().providerConfigurationSnapshot();
        h->form().upsertCustomProvider(provider(u"alpha"_s));
        QVERIFY(QCoro::waitFor(h->form().persistCustomProviderRegistry(false)));
        QCOMPARE(keys(h->settings.settings().customProviders), QStringList{u"alpha"_s});
        QVERIFY(config()[u"models"_s][u"providers"_s].toObject().contains(u"alpha"_s));

        // Taken with alpha stored and before beta is added, so this is the state to return to.
        const ProviderConfigurationSnapshot beforeFailure = h->form().providerConfigurationSnapshot();
        const AppSettings settingsBefore = h->settings.settings();
        breakConfigFile();
        h->form().upsertCustomProvider(provider(u"beta"_s));
        QVERIFY(!QCoro::waitFor(h->form().persistCustomProviderRegistry(true)));
        // The test restores the form itself, as a caller does after a failed registry write; beta
        // was already in the form's list by then.
        h->form().restoreProviderConfiguration(beforeFailure);
        QCOMPARE(h->vm().errorMessage(), message("dashboard.config.error.saveFailed"));
        QCOMPARE(h->settings.settings(), settingsBefore);
        QCOMPARE(h->form().providerConfigurationSnapshot(), beforeFailure);
        // If the two snapshots were equal, the comparison above would prove nothing about the
        // registry.
        QVERIFY(snapshot != beforeFailure);
    }

    // One provider write at a time: a write started while one runs is refused without a message.
    void secondWriteWhileOneRunsIsRefused()
    {
        std::optional<bool> nestedRegistry;
        std::optional<bool> nestedProvider;
        // Starts two more writes from inside the first one, at the moment it reports that it is
        // running.
        connect(&h->form(), &ProviderSettingsForm::providerWriteStateChanged, this, [&] {
            // The signal also comes when the write ends, with the flag down again. The second
            // condition keeps the nested calls from being repeated.
            if (!h->form().isPersistingProviderConfiguration() || nestedRegistry)
                return;
            nestedRegistry = QCoro::waitFor(h->form().persistCustomProviderRegistry(true));
            nestedProvider = QCoro::waitFor(h->form().persistProviderConfiguration(true));
        });
        h->form().upsertCustomProvider(provider(u"alpha"_s));
        QVERIFY(QCoro::waitFor(h->form().persistCustomProviderRegistry(false)));
        // An optional holding false, not an empty one: that proves the handler ran and the nested
        // write was refused.
        QCOMPARE(nestedRegistry, std::optional<bool>(false));
        QCOMPARE(nestedProvider, std::optional<bool>(false));
        // The outer write was started with false and shows no success notice, so any notice here
        // would come from the refused writes.
        QVERIFY(!h->vm().showError());
        QVERIFY(!h->vm().showSuccess());
    }

    void deletingTheSelectedProviderClearsTheForm()
    {
        h->form().upsertCustomProvider(provider(u"alpha"_s));
        h->form().upsertCustomProvider(provider(u"beta"_s));
        h->form().setEditedSelectedProviderKey(u"alpha"_s);
        h->form().setEditedModelBaseUrl(u"https://api.example.com/v1"_s);
        // Differs from the default API, so that the reset further down can be seen.
        h->form().setEditedProviderApi(u"anthropic-messages"_s);

        // Removing a provider that isn't selected must leave the fields being edited alone.
        h->form().deleteCustomProvider(provider(u"beta"_s));
        QCOMPARE(h->form().editedSelectedProviderKey(), u"alpha"_s);
        QCOMPARE(h->form().editedProviderApi(), u"anthropic-messages"_s);

        h->form().deleteCustomProvider(provider(u"alpha"_s));
        QVERIFY(h->form().configuredCustomProviders().isEmpty());
        QCOMPARE(h->form().editedSelectedProviderKey(), QString());
        QCOMPARE(h->form().editedModelBaseUrl(), QString());
        // Clearing the form puts the API back to its default, while the key and the base URL
        // become empty.
        QCOMPARE(h->form().editedProviderApi(), u"openai-completions"_s);
        QVERIFY(h->form().editedConfiguredModels().isEmpty());
    }

    // A selected provider missing from the registry is still listed if the stored settings
    // describe it well enough; a key by itself is not enough.
    void fillingTheFormListsTheSelectedProvider_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<bool>("listed");
        QTest::newRow("with a base URL") << u"https://api.example.com/v1"_s << true;
        QTest::newRow("without base URL or models") << QString() << false;
    }

    void fillingTheFormListsTheSelectedProvider()
    {
        QFETCH(QString, baseUrl);
        QFETCH(bool, listed);
        AppSettings stored = h->settings.settings();
        stored.activeServiceSource = u"custom"_s;
        stored.selectedProviderKey = u"solo"_s;
        stored.modelBaseUrl = baseUrl;
        stored.configuredModels = {};
        // The registry is emptied, so an entry named solo can come only from the selected key and
        // the fields stored beside it.
        stored.customProviders = {};
        h->settings.setSettings(stored);
        h->form().syncEditedFieldsFromSettings();
        QCOMPARE(keys(h->form().configuredCustomProviders()), listed ? QStringList{u"solo"_s} : QStringList());
    }

    void addingAProviderFetchesItsModels_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("models");
        QTest::newRow("models listed") << 200 << QStringList{u"m1"_s, u"m2"_s};
        // Refusing the model list doesn't refuse the provider: it is added and saved, just without
        // models.
        QTest::newRow("refused: added without models") << 401 << QStringList();
    }

    void addingAProviderFetchesItsModels()
    {
        QFETCH(int, status);
        QFETCH(QStringList, models);
        HeldModelServer server;
        // Started but not awaited: the call is now waiting for the server. The base URL and the
        // key carry blanks that must be gone from the stored entry.
        auto add = h->form().addCustomProvider(u"  "_s + server.base() + u"\n"_s, u" sk-1 "_s, u"openai-completions"_s, true);
        QTRY_VERIFY(server.hasRequest());
        QVERIFY(h->form().isFetchingProviderModels());
        // A second add during the fetch returns no key at once and must not disturb the first.
        QCOMPARE(QCoro::waitFor(h->form().addCustomProvider(u"https://other.example"_s, {}, {}, true)), std::nullopt);
        // The body lists two models for status 401 as well, so the empty list expected there shows
        // that the status decides.
        server.answer(status, R"({"data":[{"id":"m1"},{"id":"m2"}]})");
        const std::optional<QString> key = QCoro::waitFor(std::move(add));
        QCOMPARE(key, std::optional<QString>(u"127-0-0-1"_s));
        QVERIFY(!h->form().isFetchingProviderModels());
        const ConfiguredCustomProvider added = h->form().configuredCustomProviders().first();
        QCOMPARE(added.baseUrl, server.base());
        QCOMPARE(added.apiKey, u"sk-1"_s);
        QStringList ids;
        for (const PresetModel &model : added.models)
            ids.append(model.id);
        QCOMPARE(ids, models);
        // The new provider must be in the stored settings too, not just in the form.
        QCOMPARE(keys(h->settings.settings().customProviders), QStringList{*key});
    }

    // A failed write drops only the provider being added, not what changed meanwhile.
    void failedAddKeepsRegistryChangesMadeDuringTheFetch()
    {
        // Stored before the add starts, so bringing back the registry as it was then would revive
        // this entry.
        h->form().upsertCustomProvider(provider(u"doomed"_s));
        QVERIFY(QCoro::waitFor(h->form().persistCustomProviderRegistry(false)));
        HeldModelServer server;
        auto add = h->form().addCustomProvider(server.base(), {}, u"openai-completions"_s, true);
        QTRY_VERIFY(server.hasRequest());

        h->form().upsertCustomProvider(provider(u"kept"_s));
        h->form().deleteCustomProvider(provider(u"doomed"_s));
        // This write has to succeed while the fetch is still open, so a running fetch doesn't
        // count as a running provider write.
        QVERIFY(QCoro::waitFor(h->form().persistCustomProviderRegistry(false)));
        // Broken only now, after the change above was written, so just the add's own write fails.
        breakConfigFile();
        server.answer(200, R"({"data":[{"id":"m1"}]})");
        QCOMPARE(QCoro::waitFor(std::move(add)), std::nullopt);
        // Going back to the state before the fetch would give doomed and lose kept. Only the new
        // provider may be taken out again.
        QCOMPARE(keys(h->form().configuredCustomProviders()), QStringList{u"kept"_s});
        QVERIFY(!h->form().isFetchingProviderModels());
    }

    void blankBaseUrlAddsNothing()
    {
        // The base URL is empty once trimmed, so the add ends without a key and without an entry,
        // even though an API key was given.
        QCOMPARE(QCoro::waitFor(h->form().addCustomProvider(u" \n"_s, u"k"_s, u"openai-completions"_s, false)), std::nullopt);
        QVERIFY(h->form().configuredCustomProviders().isEmpty());
    }

    // The window's model lists read the form's unsaved provider choice once the
    // form is handed over, the stored one before.
    void modelListsFollowTheFormsProviderChoice()
    {
        // Reads the list again on each call, so the checks see the state after the latest refresh.
        const auto listed = [this] {
            QStringList ids;
            for (const ModelOption &option : h->window.models->state()->availableModelsForSettings())
                ids.append(option.id);
            return ids;
        };
        AppSettings stored = h->settings.settings();
        stored.activeServiceSource = u"custom"_s;
        stored.selectedProviderKey = u"stored"_s;
        stored.configuredModels = provider(u"stored"_s).models;
        // Puts the choice into the settings alone; the form has no part in the first check.
        h->settings.setSettings(stored);
        h->window.models->refreshAvailableModelsForCurrentProvider();
        QVERIFY(listed().contains(u"stored/stored-model"_s));

        // Taken only after the stored choice was checked, so the lists had no unsaved edits to
        // read until then.
        ProviderSettingsForm &form = h->form();
        form.setEditedSelectedProviderKey(u"typed"_s);
        form.setEditedConfiguredModels(provider(u"typed"_s).models);
        // The edits are not saved. The refresh has to read them from the form, and
        // stored/stored-model must give way to typed/typed-model instead of staying beside it.
        form.refreshAvailableModelsForCurrentProvider();
        QVERIFY(listed().contains(u"typed/typed-model"_s));
        QVERIFY(!listed().contains(u"stored/stored-model"_s));
    }
};

QTEST_MAIN(tst_ProviderSettingsForm)
#include "tst_ProviderSettingsForm.moc"
