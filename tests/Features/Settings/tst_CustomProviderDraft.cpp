/*
 * Drives the custom provider editor's draft, the list state and list model, and the hosted
 * provider card against a real settings form and a config file in the harness's home. Edits go
 * into a draft or the form's registry first, then a persist step writes them to disk, and the
 * tests compare draft, registry and file after success and after failure. The harness is rebuilt
 * for every test, so a file broken by one test does not reach the next. Asynchronous calls are
 * awaited with QCoro::waitFor, or by polling the form's persisting flag where the call returns no
 * task.
 */
#include "DashboardHarness.h"

#include "Features/Settings/ProviderConfiguration/HostedProviderRules.h"
#include "Features/Settings/Providers/CustomProviderDraft.h"
#include "Features/Settings/Providers/CustomProviderListModel.h"
#include "Features/Settings/Providers/CustomProviderListState.h"
#include "Features/Settings/Providers/HostedProviderCardState.h"
#include "Localization/I18n.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

// An empty name is replaced by the id, so a test that needs a nameless model has to clear the name
// afterwards.
PresetModel model(const QString &id, const QString &name = {})
{
    PresetModel result;
    result.id = id;
    result.name = name.isEmpty() ? id : name;
    result.input = {u"text"_s};
    return result;
}

// Reduces models to their ids, so one comparison checks both content and order.
QStringList ids(const QList<PresetModel> &models)
{
    QStringList result;
    for (const PresetModel &entry : models)
        result.append(entry.id);
    return result;
}

// Answers every model-list request at once with a fixed list.
class ModelListServer : public QTcpServer
{
public:
    // No port is given to listen(), so the system picks a free one. Two servers can therefore run
    // in the same test, and base() has to be read from the server it belongs to.
    explicit ModelListServer(QByteArray body)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this, body] {
            // One newConnection signal may stand for several waiting connections, hence the loop
            // until none is left.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // The socket is the context object, so this connection ends with it. The body is
                // captured by value because the handler runs long after the constructor has
                // returned.
                connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body);
                    // disconnectFromHost() waits until the written bytes have gone out, so the
                    // reply is not cut short.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return u"http://127.0.0.1:%1/v1"_s.arg(serverPort()); }
};

// Status 1 counts as active and 0 as inactive in the account key rows below.
ApiKeyInfo key(const QString &fullKey, qint64 status)
{
    ApiKeyInfo info;
    info.fullKey = fullKey;
    info.status = status;
    return info;
}

} // namespace

// The custom provider editor's draft, the add sheet's numbers, the hosted
// card's derived values and the list's expansion and delete arming.
class tst_CustomProviderDraft : public QObject
{
    Q_OBJECT

    std::unique_ptr<DashboardHarness> h;

    // The text is valid JSON, but an array where the config needs an object, and the tests count
    // on the next write failing because of it. Writing "{}" makes the file usable again.
    void breakConfigFile() const { h->home.writeFile(u".orvane/orvane.json"_s, "[1]"); }
    // Reads the file and not the form, so it shows what was really written. A missing provider
    // gives an empty object.
    QJsonObject storedProvider(const QString &providerKey) const
    {
        const QJsonObject config = QJsonDocument::fromJson(h->home.readFile(u".orvane/orvane.json"_s)).object();
        return config[u"models"_s][u"providers"_s][providerKey].toObject();
    }
    // A provider already written, as the editor finds it.
    ConfiguredCustomProvider savedProvider(const QString &api = u"openai-completions"_s)
    {
        // Callers that fetch models set another base URL first, so nothing is requested from this
        // address.
        const ConfiguredCustomProvider provider{u"local"_s, u"http://127.0.0.1:9/v1"_s, u"sk-1"_s, api,
                                                {model(u"a"_s), model(u"b"_s)}};
        h->form().upsertCustomProvider(provider);
        // QVERIFY returns without a value when it fails, which this function cannot do as it
        // returns a provider, so the check sits in a lambda of its own. A failure leaves only the
        // lambda: it is recorded, and the helper still returns.
        [&] { QVERIFY(QCoro::waitFor(h->form().persistCustomProviderRegistry(false))); }();
        return provider;
    }

private Q_SLOTS:
    // Runs before each test function and each data row. The file has to exist before
    // loadFromFile() reads it, and the settings are loaded before the harness is built on them.
    void init()
    {
        h = std::make_unique<DashboardHarness>();
        h->home.writeFile(u".orvane/orvane.json"_s, R"({"gateway":{"port":18789}})");
        h->settings.loadFromFile();
        h->build();
    }
    void cleanup() { h.reset(); }

    // A fetch replaces hand-added models; when its write fails they come back
    // while the message still reads "Fetched".
    void fetchReplacesModelsAndAFailedWriteRestoresThem()
    {
        const ConfiguredCustomProvider saved = savedProvider();
        ModelListServer server(R"({"data":[{"id":"only"}]})");
        CustomProviderDraft draft(&h->form(), saved);
        // The tester watches the model's signals during every later change and reports a broken
        // row count or index as a test failure.
        QAbstractItemModelTester tester(draft.models(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The draft now holds a, b and hand. The fetch must leave just "only", both in the draft
        // and in the form's registry.
        draft.upsertDraftModel(model(u"hand"_s));
        draft.setDraftBaseUrl(server.base());

        QCoro::waitFor(draft.fetchDraftModels());
        QCOMPARE(ids(draft.draftModels()), QStringList{u"only"_s});
        QCOMPARE(draft.fetchMessage(), u"Fetched 1 model."_s);
        QCOMPARE(ids(h->form().configuredCustomProviders().first().models), QStringList{u"only"_s});

        // The draft becomes only, hand, of which "hand" was never saved. After the failed write
        // the rollback must bring back exactly this pair, not just the registry's "only".
        draft.upsertDraftModel(model(u"hand"_s));
        breakConfigFile();
        // Taken before the fetch so that the last check can show that the form's whole provider
        // configuration went back too.
        const ProviderConfigurationSnapshot before = h->form().providerConfigurationSnapshot();
        ModelListServer two(R"({"data":[{"id":"x"},{"id":"y"}]})");
        draft.setDraftBaseUrl(two.base());
        QCoro::waitFor(draft.fetchDraftModels());
        QCOMPARE(ids(draft.draftModels()), (QStringList{u"only"_s, u"hand"_s}));
        // The message and the success flag describe the download, which did bring two models, and
        // not the write that failed afterwards.
        QCOMPARE(draft.fetchMessage(), u"Fetched 2 models."_s);
        QVERIFY(draft.fetchSucceeded());
        QVERIFY(!draft.isFetchingModels());
        QCOMPARE(h->form().providerConfigurationSnapshot(), before);
    }

    void fetchErrorLeavesTheDraft()
    {
        CustomProviderDraft draft(&h->form(), savedProvider());
        // Without a scheme the URL is refused, and the model list must stay as it was, since only
        // a successful fetch may replace it.
        draft.setDraftBaseUrl(u"no-scheme/v1"_s);
        QCoro::waitFor(draft.fetchDraftModels());
        QCOMPARE(draft.fetchMessage(), u"Invalid provider base URL."_s);
        QVERIFY(!draft.fetchSucceeded());
        QCOMPARE(ids(draft.draftModels()), (QStringList{u"a"_s, u"b"_s}));
    }

    void upsertRules()
    {
        CustomProviderDraft draft(&h->form(), savedProvider());
        // The id is trimmed before it is matched, so this renames "a" in place. Matching respects
        // case, so "A" is added as a new model, and a blank id is ignored.
        draft.upsertDraftModel(model(u"  a "_s, u"Renamed"_s));
        draft.upsertDraftModel(model(u"A"_s));
        draft.upsertDraftModel(model(u"   "_s));
        // The helper would turn an empty name into the id, so blanks are set by hand here to show
        // that the draft itself puts the id in place of a blank name.
        PresetModel blankName = model(u"c"_s);
        blankName.name = u"   "_s;
        draft.upsertDraftModel(blankName);
        QCOMPARE(ids(draft.draftModels()), (QStringList{u"a"_s, u"b"_s, u"A"_s, u"c"_s}));
        QCOMPARE(draft.draftModels().first().name, u"Renamed"_s);
        QCOMPARE(draft.draftModels().last().name, u"c"_s);
    }

    void removeOutOfRangeWritesNothing_data()
    {
        // The saved draft has two models, so 0 and 1 are valid and these rows sit just outside on
        // either side.
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("past the end") << 2;
    }

    void removeOutOfRangeWritesNothing()
    {
        QFETCH(int, index);
        CustomProviderDraft draft(&h->form(), savedProvider());
        // The raw bytes are compared, so even a change in formatting would show that the call had
        // touched the file.
        const QByteArray before = h->home.readFile(u".orvane/orvane.json"_s);
        QCoro::waitFor(draft.removeDraftModelAndPersist(index));
        QCOMPARE(draft.modelCount(), 2);
        QCOMPARE(h->home.readFile(u".orvane/orvane.json"_s), before);
    }

    void removeAndAddWriteOrRollBack()
    {
        CustomProviderDraft draft(&h->form(), savedProvider());
        // Two models minus one leaves one in the file.
        QCoro::waitFor(draft.removeDraftModelAndPersist(0));
        QCOMPARE(storedProvider(u"local"_s)[u"models"_s].toArray().size(), 1);
        breakConfigFile();
        // With the file broken the add cannot be written, so "z" has to disappear again from the
        // draft and from the registry, leaving the earlier removal in force.
        QCoro::waitFor(draft.addDraftModelAndPersist(model(u"z"_s)));
        QCOMPARE(ids(draft.draftModels()), QStringList{u"b"_s});
        QCOMPARE(ids(h->form().configuredCustomProviders().first().models), QStringList{u"b"_s});
    }

    // URL and key are written trimmed while the fields keep their blanks; a blank kind becomes the default.
    void saveWritesTheDraftProvider()
    {
        // The provider starts with a blank kind, which is what makes the stored
        // "openai-completions" a default and not a copied value.
        CustomProviderDraft draft(&h->form(), savedProvider(u"  "_s));
        draft.setDraftBaseUrl(u"  http://127.0.0.1:9/v2 "_s);
        draft.setDraftApiKey(u"\tsk-2 "_s);
        QVERIFY(QCoro::waitFor(draft.saveDraft()));
        const QJsonObject stored = storedProvider(u"local"_s);
        QCOMPARE(stored[u"baseUrl"_s].toString(), u"http://127.0.0.1:9/v2"_s);
        QCOMPARE(stored[u"apiKey"_s].toString(), u"sk-2"_s);
        QCOMPARE(stored[u"api"_s].toString(), u"openai-completions"_s);
        QCOMPARE(draft.draftBaseUrl(), u"  http://127.0.0.1:9/v2 "_s);
        QCOMPARE(h->vm().successMessage(), I18n::t(u"dashboard.config.toast.saved"_s));

        // This provider was never given to the form: building a draft from it is enough to see
        // that a kind already set is left alone.
        const ConfiguredCustomProvider kept{u"k"_s, u"https://x.io"_s, {}, u"anthropic-messages"_s, {}};
        QCOMPARE(CustomProviderDraft(&h->form(), kept).draftProvider().api, u"anthropic-messages"_s);
    }

    void failedSaveKeepsTheDraftAndResetRestores()
    {
        CustomProviderDraft draft(&h->form(), savedProvider());
        draft.setDraftBaseUrl(u"https://typed.example/v1"_s);
        breakConfigFile();
        QVERIFY(!QCoro::waitFor(draft.saveDraft()));
        // A failed save rolls back the registry but not the field, so the user's typing survives
        // for another try. Only the reset returns the field to the saved address.
        QCOMPARE(draft.draftBaseUrl(), u"https://typed.example/v1"_s);
        QCOMPARE(h->form().configuredCustomProviders().first().baseUrl, u"http://127.0.0.1:9/v1"_s);
        draft.resetDraft();
        QCOMPARE(draft.draftBaseUrl(), u"http://127.0.0.1:9/v1"_s);
        QCOMPARE(draft.fetchMessage(), QString());
    }

    void sheetNumbers_data()
    {
        // The same typed text is used for both numbers of the sheet. Text that is not a whole
        // number falls back to 128000 for the context and 8192 for the output limit.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("context");
        QTest::newRow("empty") << QString() << qint64(128000);
        QTest::newRow("letters") << u"12k"_s << qint64(128000);
        QTest::newRow("decimal") << u"1.5"_s << qint64(128000);
        // One more than the largest qint64, so it cannot be parsed and falls back like letters do.
        QTest::newRow("overflow") << u"9223372036854775808"_s << qint64(128000);
        QTest::newRow("blanks around") << u" 42 "_s << qint64(42);
        // Only parsing decides on the fallback, not the range, so negative numbers and zero pass
        // through unchanged.
        QTest::newRow("negative kept") << u"-5"_s << qint64(-5);
        QTest::newRow("zero kept") << u"0"_s << qint64(0);
    }

    void sheetNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, context);
        const PresetModel built = CustomProviderDraft::sheetModel(u" m1 "_s, u"  "_s, typed, typed, true, true);
        QCOMPARE(built.contextWindow, context);
        // A context of 128000 is taken here as the sign of a fallback. A row that typed 128000
        // itself would wrongly expect 8192, so it would need a column of its own.
        QCOMPARE(built.maxTokens, context == 128000 ? qint64(8192) : context);
        QCOMPARE(built.id, u"m1"_s);
        QCOMPARE(built.name, u"m1"_s);
        QCOMPARE(built.input, (QStringList{u"text"_s, u"image"_s}));
        QVERIFY(built.reasoning);
    }

    void summaries_data()
    {
        QTest::addColumn<QList<PresetModel>>("models");
        QTest::addColumn<QString>("summary");
        QTest::newRow("three") << QList<PresetModel>{model(u"a"_s, u"A"_s), model(u"b"_s, u"B"_s), model(u"c"_s, u"C"_s)}
                               << u"A, B, C"_s;
        // Three names are the limit: the fourth is replaced by dots set directly after the third.
        QTest::newRow("four") << QList<PresetModel>{model(u"a"_s, u"A"_s), model(u"b"_s, u"B"_s), model(u"c"_s, u"C"_s),
                                                    model(u"d"_s, u"D"_s)}
                              << u"A, B, C..."_s;
        // The name is cleared after the helper has filled it in, otherwise the row would not reach
        // the fallback to the id.
        PresetModel unnamed = model(u"id-only"_s);
        unnamed.name.clear();
        QTest::newRow("empty name shows the id") << QList<PresetModel>{unnamed} << u"id-only"_s;
        QTest::newRow("none") << QList<PresetModel>() << u"No models available"_s;
    }

    void summaries()
    {
        QFETCH(QList<PresetModel>, models);
        QFETCH(QString, summary);
        QCOMPARE(HostedProviderRules::officialModelSummary(models), summary);
    }

    void accountKeys_data()
    {
        QTest::addColumn<QList<ApiKeyInfo>>("keys");
        QTest::addColumn<QString>("field"); // what the key field shows; it starts as "typed"
        // With several active keys the last one wins: K1 and K2 are active and K3 is not, so the
        // field shows K2.
        QTest::newRow("two active: the second") << QList<ApiKeyInfo>{key(u"K1"_s, 1), key(u"K2"_s, 1), key(u"K3"_s, 0)}
                                                << u"K2"_s;
        QTest::newRow("none active: untouched") << QList<ApiKeyInfo>{key(u"K1"_s, 0)} << u"typed"_s;
        QTest::newRow("no keys: untouched") << QList<ApiKeyInfo>() << u"typed"_s;
    }

    void accountKeys()
    {
        QFETCH(QList<ApiKeyInfo>, keys);
        QFETCH(QString, field);
        const QString typed = u"typed"_s;
        // value_or() plays the part of the field: no active key means that the typed text stays.
        QCOMPARE(HostedProviderRules::lastActiveKey(keys).value_or(typed), field);
        // The row expects an active key exactly when the field changed, so no row may use "typed"
        // as the text of an active key.
        QCOMPARE(HostedProviderRules::hasActiveKey(keys), field != typed);
    }

    void marks()
    {
        PresetModel both = model(u"m"_s);
        both.input = {u"text"_s, u"image"_s};
        both.reasoning = true;
        QVERIFY(HostedProviderRules::showsImageMark(both));
        // The input kind is compared with its case, so "Image" does not count as "image".
        PresetModel capital = model(u"m"_s);
        capital.input = {u"Image"_s};
        QVERIFY(!HostedProviderRules::showsImageMark(capital));
    }

    // A tap on the inactive hosted card selects it and opens it, saving at
    // once (without a toast) only when a key is there; taps on the active card toggle it.
    void hostedCardActivation_data()
    {
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<bool>("saves");
        // A key made of blanks counts as missing, so the card still opens but nothing is written.
        QTest::newRow("blank key") << u"   "_s << false;
        QTest::newRow("key present") << u"sk-qvx-1"_s << true;
    }

    void hostedCardActivation()
    {
        QFETCH(QString, apiKey);
        QFETCH(bool, saves);
        HostedProviderCardState card;
        card.setForm(&h->form());
        h->form().setEditedQuorvexApiKey(apiKey);
        QVERIFY(!card.isActive());
        // The argument is the current expansion and the result is the next one. The inactive card
        // answers true to true because this tap selects it; once it is active, true gives false
        // and false gives true.
        QVERIFY(card.toggleOfficialProviderExpansion(true));
        QVERIFY(card.isActive());
        // Saving goes on after the call has returned, so the file may be read only when the form
        // is no longer persisting.
        QTRY_VERIFY(!h->form().isPersistingProviderConfiguration());
        const QJsonObject config = QJsonDocument::fromJson(h->home.readFile(u".orvane/orvane.json"_s)).object();
        QCOMPARE(config[u"models"_s][u"providers"_s].toObject().contains(u"quorvex"_s), saves);
        QVERIFY(!h->vm().showSuccess());
        QVERIFY(!card.toggleOfficialProviderExpansion(true));
        QVERIFY(card.toggleOfficialProviderExpansion(false));
    }

    void listModelFollowsTheRegistry()
    {
        // The list is connected before any provider exists, so the rows have to arrive through the
        // form's changes, with the tester checking the signals on the way.
        CustomProviderListModel list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setForm(&h->form());
        h->form().upsertCustomProvider({u"a"_s, u"https://api.alpha.com/v1"_s, {}, {}, {model(u"m"_s)}});
        h->form().upsertCustomProvider({u"b"_s, u"  "_s, {}, {}, {model(u"m"_s)}});
        h->form().upsertCustomProvider({u"c"_s, u"no-scheme"_s, {}, {}, {}});
        QCOMPARE(list.rowCount(), 3);
        // The title comes from the host: api.alpha.com becomes "Alpha". Row 2 has no usable host,
        // so its key "c" is shown as "C".
        QCOMPARE(list.index(0).data(CustomProviderListModel::TitleRole).toString(), u"Alpha"_s);
        QVERIFY(list.index(0).data(CustomProviderListModel::IsConfiguredRole).toBool());
        // The provider has a model, but its address is only blanks, so it does not count as
        // configured.
        QVERIFY(!list.index(1).data(CustomProviderListModel::IsConfiguredRole).toBool());
        QCOMPARE(list.index(2).data(CustomProviderListModel::TitleRole).toString(), u"C"_s);
        // Only the key is filled in, as that is enough to find the provider. Row 1 then holds "c",
        // which moved up.
        h->form().deleteCustomProvider({u"b"_s, {}, {}, {}, {}});
        QCOMPARE(list.index(1).data(CustomProviderListModel::ProviderKeyRole).toString(), u"c"_s);
    }

    void oneCardExpandedAndDeleteArming()
    {
        h->form().upsertCustomProvider({u"a"_s, u"https://a.io"_s, {}, {}, {}});
        h->form().upsertCustomProvider({u"b"_s, u"https://b.io"_s, {}, {}, {}});
        QVERIFY(QCoro::waitFor(h->form().persistCustomProviderRegistry(false)));
        CustomProviderListState list;
        list.setForm(&h->form());

        list.activateProviderCard(u"a"_s);
        list.activateProviderCard(u"b"_s);
        QCOMPARE(list.expandedProviderKey(), u"b"_s);
        // The first call for a key only arms its delete. Arming "b" takes the place of "a", so
        // neither provider is removed yet.
        list.confirmOrArmProviderDelete(u"a"_s);
        list.confirmOrArmProviderDelete(u"b"_s);
        QCOMPARE(list.pendingDeleteProviderKey(), u"b"_s);
        // Opening another card also withdraws the armed delete, so a later tap on "b" has to start
        // over.
        list.activateProviderCard(u"a"_s);
        QCOMPARE(list.pendingDeleteProviderKey(), QString());
        QCOMPARE(list.expandedProviderKey(), u"a"_s);

        list.confirmOrArmProviderDelete(u"b"_s);
        // The file is broken between the two calls, so the second one does try to delete and its
        // write fails. Both providers must remain and "b" stays armed for a retry.
        breakConfigFile();
        list.confirmOrArmProviderDelete(u"b"_s);
        QTRY_VERIFY(!h->form().isPersistingProviderConfiguration());
        QCOMPARE(list.pendingDeleteProviderKey(), u"b"_s);
        QCOMPARE(h->form().configuredCustomProviders().size(), 2);

        h->home.writeFile(u".orvane/orvane.json"_s, "{}");
        // deleteProvider() needs no arming. Removing "b" clears its pending mark but leaves "a"
        // open, and the expansion is cleared only when the open provider itself is deleted.
        QVERIFY(QCoro::waitFor(list.deleteProvider(u"b"_s)));
        QCOMPARE(list.pendingDeleteProviderKey(), QString());
        QCOMPARE(list.expandedProviderKey(), u"a"_s);
        QVERIFY(QCoro::waitFor(list.deleteProvider(u"a"_s)));
        QCOMPARE(list.expandedProviderKey(), QString());
    }
};

QTEST_MAIN(tst_CustomProviderDraft)
#include "tst_CustomProviderDraft.moc"
