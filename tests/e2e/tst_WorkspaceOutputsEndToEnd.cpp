#include "PendingEvents.h"
#include "QmlWarningGuard.h"
#include "QuickItemSearch.h"
#include "StandInGateway.h"
#include "TestHome.h"

#include "App/AppServices.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/WorkspaceTree/State/WorkspaceFileTree.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanelViewModel.h"
#include "Features/WorkspaceTree/ViewModels/WorkspaceFilePanels.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The outputs panel as the app composes it, over the agent's workspace of the
// stand-in core: a file the agent writes during a turn shows up by itself.
class tst_WorkspaceOutputsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QmlWarningGuard::install(); }

    void aFileTheAgentWritesAppearsWithoutARefresh()
    {
        // Locals are destroyed in reverse order, so the home outlives the gateway and the services
        // that work in it.
        TestHome home;
        StandInGateway standIn(home);
        standIn.setToken(u"gw-secret"_s);
        QVERIFY2(standIn.start(), standIn.output().constData());
        AppServices services;
        DashboardViewModel *dashboard = services.dashboardViewModel();
        services.dashboardWindow().composer->setActiveComposerModel(QString());
        QVERIFY(PendingEvents::waitForQueuedCalls(dashboard));
        GatewayClient *gateway = services.dashboardWindow().gateway;
        gateway->connect();
        QTRY_VERIFY_WITH_TIMEOUT(gateway->isConnected(), 10000);

        WorkspaceFilePanelViewModel *outputs = services.workspaceFilePanels()->outputs();
        const QString workspace = outputs->root().path;
        // Checked before anything is created, so a wrong workspace path fails the test instead of
        // making folders outside the temporary home.
        QVERIFY(workspace.startsWith(home.path()));
        // The folder has to exist by now, since its row is awaited and activated before the turn
        // starts.
        QVERIFY(QDir().mkpath(workspace + u"/outputs"_s));

        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.WorkspaceTree\nWorkspaceFilePanel { width: 280; height: 500 }",
                          QUrl(u"qrc:/tst_WorkspaceOutputsEndToEnd.qml"_s));
        std::unique_ptr<QObject> view(component.createWithInitialProperties({{u"panel"_s, QVariant::fromValue(outputs)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        auto *panel = qobject_cast<QQuickItem *>(view.get());
        panel->setParentItem(window.contentItem());
        window.resize(280, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTRY_VERIFY_WITH_TIMEOUT(findItem(panel, u"workspaceFileRow-outputs"_s), 10000);
        outputs->tree()->activate(workspace + u"/outputs"_s, true);

        services.dashboardWindow().chat->sendChatMessage(u"Show me the tools.\nstandin: tools"_s, {});
        QTRY_VERIFY_WITH_TIMEOUT(findItem(panel, u"workspaceFileRow-standin-demo.md"_s), 20000);
        // The row alone would only prove what the panel shows; this confirms that the file is on
        // disk.
        QVERIFY(QFileInfo::exists(workspace + u"/outputs/standin-demo.md"_s));
        // The file can appear while the turn is still going on. Waiting for it to finish keeps the
        // services from being torn down in the middle of it.
        QTRY_VERIFY_WITH_TIMEOUT(services.dashboardWindow().chat->taskState()->inflightSessionIds().isEmpty(), 20000);
    }
};

QTEST_MAIN(tst_WorkspaceOutputsEndToEnd)
#include "tst_WorkspaceOutputsEndToEnd.moc"
