/*
 * Seeds a temporary home with a gateway port and the session indexes of two agents, starts the
 * gateway service on that port, and shows the QML status view in a window. The results are checked
 * twice, first in the view model and then in the items on screen. The files are written before the
 * service starts, and the settings are loaded before the page's view model is built.
 */
#include "../Features/Dashboard/DashboardHarness.h"
#include "QmlWarningGuard.h"

#include "Features/Status/ViewModels/AgentSessionListModel.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"
#include "QuickItemSearch.h"
#include "StandInCli.h"

#include <QCoro/QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>

using namespace Qt::StringLiterals;

namespace {

// Listening on port 0 lets the system pick an unused port. The server closes on return, which
// frees the number for the gateway.
int freeLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

// The status page over the stand-in core: shown while the gateway runs, it
// lists the agents of the core's session indexes.
class tst_StatusPageEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QmlWarningGuard::install(); }

    void shownPageListsTheAgentsWithSessions()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not installed in this checkout");
        DashboardHarness h;
        StandInCli cli(h.home);
        const int port = freeLoopbackPort();
        // The port goes both into this file and to setPort() below, so the configuration and the
        // service agree.
        h.home.writeFile(u".orvane/orvane.json"_s, u"{\"gateway\": {\"port\": %1}}\n"_s.arg(port).toUtf8());
        h.home.writeFile(u".orvane/agents/main/sessions/sessions.json"_s, R"({
            "agent:main:one": {"sessionId": "one", "model": "qwen3.6-plus", "inputTokens": 120, "outputTokens": 30,
                               "totalTokens": 150, "updatedAt": 1700000000000},
            "agent:main:two": {"sessionId": "two", "model": "qwen3.6-plus", "inputTokens": 10, "outputTokens": 5,
                               "totalTokens": 15, "updatedAt": 1700000100000}
        })");
        // This entry has a total but no input or output counts. The expected sum is 150 + 15 + 900
        // = 1065, shown as "1,065".
        h.home.writeFile(u".orvane/agents/writer/sessions/sessions.json"_s, R"({
            "agent:writer:one": {"sessionId": "w1", "model": "deepseek-v4-pro", "totalTokens": 900, "updatedAt": 1600000000000}
        })");
        h.service.setPort(port);
        QVERIFY2(QCoro::waitFor(h.service.start()).has_value(), qPrintable(h.service.logs().join('\n')));
        QCOMPARE(h.service.status(), ServiceStatus::Running);
        h.settings.loadFromFile();
        h.build();
        StatusPageViewModel *status = h.buildPages().statusPage();
        QVERIFY(status->isRunning());

        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Status\nStatusTabView { width: 900; height: 1200 }",
                          QUrl(u"qrc:/tst_StatusPageEndToEnd.qml"_s));
        // The page is passed at creation, so the view's bindings have it from their first
        // evaluation.
        std::unique_ptr<QObject> view(component.createWithInitialProperties({{u"page"_s, QVariant::fromValue(status)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        auto *page = qobject_cast<QQuickItem *>(view.get());
        // This sets the visual parent only; the unique_ptr still owns the view.
        page->setParentItem(window.contentItem());
        window.resize(900, 1200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        AgentSessionListModel *agents = status->agentSessions();
        // Three sessions make two rows, because the two sessions of "main" share one. The list may
        // fill after the window is exposed, so the count is polled.
        QTRY_COMPARE_WITH_TIMEOUT(agents->rowCount(), 2, 20000);
        QCOMPARE(agents->index(0).data(AgentSessionListModel::AgentIdRole).toString(), u"main"_s);
        QCOMPARE(agents->index(0).data(AgentSessionListModel::ModelRole).toString(), u"qwen3.6-plus"_s);
        QCOMPARE(agents->index(1).data(AgentSessionListModel::AgentIdRole).toString(), u"writer"_s);
        QCOMPARE(status->totalTokensText(), u"1,065"_s);

        // The lookup can give null until the item exists, so each poll checks for it before asking
        // whether it is visible.
        QTRY_VERIFY(findItem(page, u"agentCountText"_s) && findItem(page, u"agentCountText"_s)->isVisible());
        QVERIFY(!findItem(page, u"agentSessionsEmpty"_s)->isVisible());
        QCOMPARE(findItem(page, u"tokenTotalText"_s)->property("text").toString(), u"1,065"_s);
    }
};

QTEST_MAIN(tst_StatusPageEndToEnd)
#include "tst_StatusPageEndToEnd.moc"
