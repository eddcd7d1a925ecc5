#include "../Features/Dashboard/DashboardHarness.h"
#include "QmlWarningGuard.h"

#include "Features/Settings/Providers/CustomProviderListState.h"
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

int freeLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool listens(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(1000);
}

QJsonObject storedProviders(const TestHome &home)
{
    const QJsonObject config = QJsonDocument::fromJson(home.readFile(u".orvane/orvane.json"_s)).object();
    return config[u"models"_s][u"providers"_s].toObject();
}

QStringList modelIds(const QJsonObject &provider)
{
    QStringList ids;
    for (const QJsonValue &entry : provider[u"models"_s].toArray())
        ids.append(entry[u"id"_s].toString());
    return ids;
}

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
        h.home.writeFile(u".orvane/orvane.json"_s, u"{\"gateway\": {\"port\": %1}}\n"_s.arg(oldPort).toUtf8());
        h.service.setPort(oldPort);
        QVERIFY2(QCoro::waitFor(h.service.start()).has_value(), qPrintable(h.service.logs().join('\n')));
        QCOMPARE(h.service.status(), ServiceStatus::Running);
        h.settings.loadFromFile();
        h.build();

        const int newPort = freeLoopbackPort();
        h.form().setEditedPort(QString::number(newPort));
        QCoro::waitFor(h.form().saveAndRestartService());
        const QJsonObject config = QJsonDocument::fromJson(h.home.readFile(u".orvane/orvane.json"_s)).object();
        QCOMPARE(config[u"gateway"_s][u"port"_s].toInt(), newPort);
        QTRY_VERIFY_WITH_TIMEOUT(listens(newPort), 20000);
        QVERIFY(!listens(oldPort));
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
        QVERIFY(findItem(list, u"emptyCustomProviders"_s)->isVisible());

        auto *state = view->property("listState").value<CustomProviderListState *>();
        const QString base = hosted.url().toString() + u"/v1"_s;
        state->addProvider(u" "_s + base, hostedKey);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(list, u"customProviderCard_127-0-0-1"_s), 15000);
        QTRY_VERIFY(findItem(list, u"customProviderDetails_127-0-0-1"_s));
        QQuickItem *card = findItem(list, u"customProviderCard_127-0-0-1"_s);
        QCOMPARE(findItem(card, u"statusBadge"_s)->property("text").toString(), u"Configured"_s);
        QVERIFY(!findItem(list, u"emptyCustomProviders"_s)->isVisible());
        QVERIFY(modelIds(storedProviders(h.home)[u"127-0-0-1"_s].toObject()).contains(u"qwen3.6-plus"_s));
    }
};

QTEST_MAIN(tst_ProviderSettingsEndToEnd)
#include "tst_ProviderSettingsEndToEnd.moc"
