#include "../Features/Dashboard/DashboardHarness.h"
#include "QmlWarningGuard.h"

#include "Core/Auth/AuthManager.h"
#include "Core/Auth/FileSecretStore.h"
#include "Core/Auth/MembershipManager.h"
#include "Features/Settings/Providers/CustomProviderListState.h"
#include "Pages/SettingsPageSection.h"
#include "Localization/I18n.h"
#include "HostedServiceFixture.h"
#include "QuickItemSearch.h"
#include "StandInCli.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

const QString hostedKey = u"sk-qvx-0123456789abcdef0123456789abcdef"_s;

// Listening on port 0 makes the system pick an unused port. The server closes on return so that
// another process can bind the number, which also means nothing reserves it: use it soon.
int freeLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// A refused connection or one second without an answer both give false, so this serves to check
// that a gateway is up and that it is gone.
bool listens(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(1000);
}

// Reads the file anew on each call, so a caller sees what was saved rather than what the settings
// hold in memory. Text that does not parse, or a missing level, ends as an empty object.
QJsonObject storedProviders(const TestHome &home)
{
    const QJsonObject config = QJsonDocument::fromJson(home.readFile(u".orvane/orvane.json"_s)).object();
    return config[u"models"_s][u"providers"_s].toObject();
}

// Keeps the stored order. An entry without a string id adds an empty string, and a provider
// without models gives an empty list.
QStringList modelIds(const QJsonObject &provider)
{
    QStringList ids;
    for (const QJsonValue &entry : provider[u"models"_s].toArray())
        ids.append(entry[u"id"_s].toString());
    return ids;
}

// The account a finished browser sign-in leaves, with its synced API keys.
struct SignedInAccount
{
    SignedInAccount(HostedServiceFixture &service, const TestHome &home)
    {
        // The tokens must be in the store, and the membership set up, before checkOnLaunch runs,
        // because that call is what starts from a stored sign-in.
        auto store = std::make_shared<FileSecretStore>(u"com.quorvex.auth"_s, home.filePath(u"secrets.json"_s));
        const QJsonObject tokens = service.signIn();
        store->save(u"access_token"_s, tokens.value(u"access_token"_s).toString());
        store->save(u"refresh_token"_s, tokens.value(u"refresh_token"_s).toString());
        auth.setSecretStore(store);
        membership.setup(&auth);
        auth.checkOnLaunch();
    }

    // Declared before membership, which is given its address, so that it is destroyed after it.
    AuthManager auth;
    MembershipManager membership;
};

} // namespace

// The provider settings against the stand-in core and the stand-in hosted service.
class tst_ProviderSettingsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QmlWarningGuard::install(); }

    void saveAndRestartMovesTheGatewayToTheNewPort()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        const int oldPort = freeLoopbackPort();
        // With port 40123 this writes {"gateway": {"port": 40123}}. The service is given the same
        // number below, so file and process agree before the change.
        h.home.writeFile(u".orvane/orvane.json"_s, u"{\"gateway\": {\"port\": %1}}\n"_s.arg(oldPort).toUtf8());
        h.service.setPort(oldPort);
        QVERIFY2(QCoro::waitFor(h.service.start()).has_value(), qPrintable(h.service.logs().join('\n')));
        QCOMPARE(h.service.status(), ServiceStatus::Running);
        h.settings.loadFromFile();
        h.build();

        // Asked for after the gateway has started: a port with a listener on it is not handed out
        // again.
        const int newPort = freeLoopbackPort();
        h.form().setEditedPort(QString::number(newPort));
        // Waiting for the coroutine to end is what lets the file be read once, without polling.
        // The new port still gets time below, as a process may need a while to listen.
        QCoro::waitFor(h.form().saveAndRestartService());
        const QJsonObject config = QJsonDocument::fromJson(h.home.readFile(u".orvane/orvane.json"_s)).object();
        QCOMPARE(config[u"gateway"_s][u"port"_s].toInt(), newPort);
        QTRY_VERIFY_WITH_TIMEOUT(listens(newPort), 20000);
        // Checked once, and only after the new port answers, so the move is over by then.
        QVERIFY(!listens(oldPort));
    }

    void gatewayFormSavesAChangedPort_data()
    {
        // The column name must match the QFETCH name in the test function, or the fetch fails.
        QTest::addColumn<bool>("gatewayRunning");
        QTest::newRow("running gateway moves") << true;
        QTest::newRow("stopped gateway: saved, and said so") << false;
    }

    // The gateway page through its window, opened before the providers page
    // ever was: a changed port enables Save, and Save & Restart moves a
    // running gateway, or saves and says that a stopped one stays stopped.
    void gatewayFormSavesAChangedPort()
    {
        QFETCH(bool, gatewayRunning);
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        HostedServiceFixture hosted;
        QVERIFY(hosted.isRunning());
        DashboardHarness h;
        StandInCli cli(h.home);
        const int oldPort = freeLoopbackPort();
        // After the wizard: the hosted provider is the model source.
        h.home.writeFile(u".orvane/orvane.json"_s,
                         u"{\"gateway\": {\"port\": %1}, \"models\": {\"providers\": {\"quorvex\": "
                         "{\"baseUrl\": \"%2/v1\", \"apiKey\": \"%3\", \"models\": []}}}}\n"_s
                             .arg(oldPort).arg(hosted.url().toString(), hostedKey).toUtf8());
        h.service.setPort(oldPort);
        if (gatewayRunning) {
            QVERIFY2(QCoro::waitFor(h.service.start()).has_value(), qPrintable(h.service.logs().join('\n')));
            QCOMPARE(h.service.status(), ServiceStatus::Running);
        }
        h.settings.loadFromFile();
        h.build();
        SignedInAccount account(hosted, h.home);
        // The keys arrive asynchronously. Waiting here means the page opens with an account that
        // already has them.
        QTRY_VERIFY_WITH_TIMEOUT(!account.membership.apiKeys().isEmpty(), 10000);
        h.window.accounts->setAuth(&account.auth);
        h.window.accounts->setMembership(&account.membership);

        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Dashboard\nConfigTabView { width: 1000; height: 800 }",
                          QUrl(u"qrc:/tst_GatewayForm.qml"_s));
        // Initial properties are set before the component completes, so the view starts on the
        // gateway section and no other section is selected first.
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            {{u"selectedSection"_s, int(SettingsPageSection::Gateway)},
             {u"agentSettings"_s, QVariant::fromValue(h.window.selectedAgent->editor())},
             {u"pages"_s, QVariant::fromValue(&h.buildPages())},
             {u"authManager"_s, QVariant::fromValue(&account.auth)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        auto *page = qobject_cast<QQuickItem *>(view.get());
        // This sets only the visual parent. The unique_ptr still owns the item.
        page->setParentItem(window.contentItem());
        window.resize(1000, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Clicks an item's centre in window coordinates: an 80 by 30 item with its corner at (100,
        // 200) is clicked at (140, 215).
        const auto click = [&window](QQuickItem *item) {
            QTest::mouseClick(&window, Qt::LeftButton, {},
                              item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };

        QTRY_VERIFY(findItem(page, u"portField"_s));
        QQuickItem *port = findItem(page, u"portField"_s);
        QQuickItem *save = findItem(page, u"saveButton"_s);
        QQuickItem *saveAndRestart = findItem(page, u"saveAndRestartButton"_s);
        QVERIFY(save && saveAndRestart);
        const int newPort = freeLoopbackPort();
        click(port);
        // Selects the old number so that the first digit typed replaces it. Without this the
        // digits would be added to the old port.
        QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
        for (const char digit : QString::number(newPort).toLatin1())
            QTest::keyClick(&window, digit);
        // Proves that the typed text reached the same form object the harness holds, before the
        // buttons are judged.
        QCOMPARE(h.form().editedPort(), QString::number(newPort));
        QTRY_VERIFY(save->isEnabled());
        QVERIFY(saveAndRestart->isEnabled());
        QVERIFY(!findItem(page, u"saveBlockedReason"_s)->isVisible());

        click(saveAndRestart);
        // The click returns before the save has finished, so the file is read again until the port
        // changes.
        QTRY_VERIFY_WITH_TIMEOUT(
            QJsonDocument::fromJson(h.home.readFile(u".orvane/orvane.json"_s)).object()[u"gateway"_s][u"port"_s].toInt()
                == newPort,
            10000);
        if (gatewayRunning) {
            QTRY_VERIFY_WITH_TIMEOUT(listens(newPort), 20000);
            QVERIFY(!listens(oldPort));
        } else {
            // The port is saved in both rows. Here the message must also say that nothing was
            // restarted, and the service must not have been started by the save.
            QTRY_COMPARE_WITH_TIMEOUT(h.vm().successMessage(), I18n::t(u"dashboard.config.toast.savedNotRestarted"_s), 10000);
            QVERIFY(h.service.status() != ServiceStatus::Running);
        }
        // The stored hosted key is the account's, not cleared by a page the user never opened.
        QVERIFY(!storedProviders(h.home)[u"quorvex"_s][u"apiKey"_s].toString().isEmpty());
    }

    void addingAProviderWritesItsFetchedModels()
    {
        HostedServiceFixture hosted;
        QVERIFY(hosted.isRunning());
        DashboardHarness h;
        h.home.writeFile(u".orvane/orvane.json"_s, "{}");
        h.settings.loadFromFile();
        h.build();

        const QString base = hosted.url().toString() + u"/v1"_s;
        const std::optional<QString> key =
            QCoro::waitFor(h.form().addCustomProvider(base, hostedKey, u"openai-completions"_s, true));
        QCOMPARE(key, std::optional<QString>(u"127-0-0-1"_s));
        const QJsonObject provider = storedProviders(h.home)[*key].toObject();
        QCOMPARE(provider[u"baseUrl"_s].toString(), base);
        // The file began as {}, so these ids were stored by the call above.
        QVERIFY(modelIds(provider).contains(u"deepseek-v4-pro"_s));
    }

    // The list as the providers page shows it: the added provider's card
    // appears expanded and configured.
    void addedProviderShowsExpandedAndConfigured()
    {
        HostedServiceFixture hosted;
        QVERIFY(hosted.isRunning());
        DashboardHarness h;
        h.home.writeFile(u".orvane/orvane.json"_s, "{}");
        h.settings.loadFromFile();
        h.build();
        ProviderSettingsForm &form = h.form();

        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Settings.Providers\nCustomProviderListSection { width: 700 }",
                          QUrl(u"qrc:/tst_ProviderSettingsEndToEnd.qml"_s));
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({{u"form"_s, QVariant::fromValue(&form)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        auto *list = qobject_cast<QQuickItem *>(view.get());
        list->setParentItem(window.contentItem());
        window.resize(760, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The starting state, so that the notice being hidden at the end shows a change.
        QVERIFY(findItem(list, u"emptyCustomProviders"_s)->isVisible());

        auto *state = view->property("listState").value<CustomProviderListState *>();
        const QString base = hosted.url().toString() + u"/v1"_s;
        // The leading space stands for a carelessly pasted address. The card must still get the
        // key 127-0-0-1.
        state->addProvider(u" "_s + base, hostedKey);
        // addProvider is not awaited here, so the card's appearance is the sign that the adding
        // went through.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(list, u"customProviderCard_127-0-0-1"_s), 15000);
        QTRY_VERIFY(findItem(list, u"customProviderDetails_127-0-0-1"_s));
        QQuickItem *card = findItem(list, u"customProviderCard_127-0-0-1"_s);
        // Searched for below the card, so that the badge is this provider's own.
        QCOMPARE(findItem(card, u"statusBadge"_s)->property("text").toString(), u"Configured"_s);
        QVERIFY(!findItem(list, u"emptyCustomProviders"_s)->isVisible());
        QVERIFY(modelIds(storedProviders(h.home)[u"127-0-0-1"_s].toObject()).contains(u"qwen3.6-plus"_s));
    }
};

// The class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(tst_ProviderSettingsEndToEnd)
#include "tst_ProviderSettingsEndToEnd.moc"
