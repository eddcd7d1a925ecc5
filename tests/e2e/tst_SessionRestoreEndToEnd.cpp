#include "PendingEvents.h"
#include "QmlWarningGuard.h"
#include "QuickItemSearch.h"
#include "StandInCli.h"
#include "StandInGateway.h"
#include "TestHome.h"
#include "TestOwnedProcess.h"

#include "App/AppServices.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Collab/ViewModels/CollabEngineHost.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Platform/WebProfiles.h"

#include <QDir>
#include <QApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The app killed in the middle of a collaboration and started again with its
// window: the commander's chat, its group in the sidebar and the
// collaboration panel are back, and a message typed into the chat the page
// shows goes into that chat.
class tst_SessionRestoreEndToEnd : public QObject
{
    Q_OBJECT

private:
    static inline const QString commander = u"commander"_s;

    // Members go in reverse order: the window first, then the app, the core and the home.
    struct Home
    {
        TestHome home;
        StandInCli cli{home};
        StandInGateway standIn{home};
        std::unique_ptr<AppServices> services;
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> window;
        std::unique_ptr<QObject> view;

        DashboardViewModel *dashboard() const { return services->dashboardViewModel(); }
        const DashboardWindow &parts() const { return services->dashboardWindow(); }

        // The app again, with its dashboard in a window as the app shows it.
        bool open()
        {
            services = std::make_unique<AppServices>();
            parts().composer->setActiveComposerModel(QString());
            if (!PendingEvents::waitForQueuedCalls(dashboard()))
                return false;
            parts().gateway->setClockScale(0.05);
            engine.addImportPath(u"qrc:/qt/qml"_s);
            QQmlComponent component(&engine);
            component.setData("import Zorvath.App\nDashboardRoute { width: 1400; height: 900 }",
                              QUrl(u"qrc:/tst_SessionRestoreEndToEnd.qml"_s));
            view.reset(component.createWithInitialProperties({{u"services"_s, QVariant::fromValue(services.get())}}));
            if (!view) {
                qWarning() << component.errors();
                return false;
            }
            window = std::make_unique<QQuickWindow>();
            qobject_cast<QQuickItem *>(view.get())->setParentItem(window->contentItem());
            window->resize(1400, 900);
            window->show();
            return QTest::qWaitForWindowExposed(window.get());
        }

        QQuickItem *root() const { return qobject_cast<QQuickItem *>(view.get()); }

        // Items on screen by objectName: visible, not faded out.
        QQuickItem *shown(QQuickItem *below, const QString &name) const
        {
            QList<QQuickItem *> found;
            collectShownItems(below, [&](QQuickItem *item) { return item->objectName() == name; }, found);
            return found.isEmpty() ? nullptr : found.constFirst();
        }
        QList<QQuickItem *> shownWithPrefix(QQuickItem *below, const QString &prefix) const
        {
            QList<QQuickItem *> found;
            collectShownItems(below, [&](QQuickItem *item) { return item->objectName().startsWith(prefix); }, found);
            return found;
        }
    };

    static ChatMessage message(ChatMessage::ChatRole role, const QString &content)
    {
        ChatMessage result;
        result.id = QUuid::createUuid();
        result.role = role;
        result.content = content;
        result.taskStatus = ChatMessage::TaskStatus::completed;
        result.timestamp = QDateTime::currentDateTime();
        return result;
    }

    static ChatSession chat(const QString &title, int secondsFromNow, const QList<ChatMessage> &messages)
    {
        ChatSession result;
        result.id = QUuid::createUuid();
        result.agentId = u"main"_s;
        result.title = title;
        result.createdAt = QDateTime::currentDateTimeUtc().addSecs(secondsFromNow);
        result.updatedAt = result.createdAt;
        result.messages = messages;
        return result;
    }

    // The first run: a collaboration started, the commander's questions
    // stored, then the process killed. Gives the collaboration and the
    // commander chat it printed.
    static QList<QByteArray> collaborateAndKill(Home &h)
    {
        QProcess host;
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithThisTest(host);
        host.start(QStringLiteral(CHAT_APP_HOST), {h.home.path(), u"/collab Write a short guide to tea"_s});
        if (!host.waitForStarted())
            return {};
        const auto killHost = qScopeGuard([&host] {
            host.kill();
            host.waitForFinished();
        });
        QByteArray output;
        QByteArray line;
        const bool ended = QTest::qWaitFor([&] {
            output += host.readAllStandardOutput();
            for (const QByteArray &printed : output.split('\n')) {
                if (printed.startsWith("collaborating ") && output.contains(printed + '\n'))
                    line = printed;
            }
            return !line.isEmpty() || host.state() == QProcess::NotRunning;
        }, 90000);
        if (!ended || line.isEmpty()) {
            qWarning().noquote() << output.right(3000);
            return {};
        }
        ::kill(pid_t(host.processId()), SIGKILL);
        host.waitForFinished(10000);
        return line.trimmed().split(' ');
    }

private Q_SLOTS:
    void initTestCase() { QmlWarningGuard::install(); }

    void aCollaborationComesBackAfterTheAppWasKilled()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
        Home h;
        h.standIn.setToken(u"gw-secret"_s);
        QVERIFY2(h.standIn.start(), h.standIn.output().constData());
        // The engine's prompt files stay in this test's own temporary folder.
        QTemporaryDir temporary;
        const QByteArray previousTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary.path().toUtf8());
        const auto restoreTemporary = qScopeGuard([&] { qputenv("TMPDIR", previousTemporary); });
        // Main's chat, and newer than it an empty chat left over from a
        // scheduled job whose adding failed.
        const ChatSession trip = chat(u"Trip to Hangzhou"_s, -3600, {message(ChatMessage::ChatRole::user, u"Plan a trip"_s),
                                                                    message(ChatMessage::ChatRole::assistant, u"Here is a plan."_s)});
        const ChatSession leftover = chat(u"Scheduled: Morning summary"_s, -60, {});
        {
            ChatSessionStore store;
            store.saveSession(trip);
            store.saveSession(leftover);
        }

        const QList<QByteArray> printed = collaborateAndKill(h);
        QCOMPARE(printed.value(0), QByteArray("collaborating"));
        const QString collaboration = QString::fromLatin1(printed.value(1));
        const QUuid commanderChat(QString::fromLatin1(printed.value(2)));
        QVERIFY(!commanderChat.isNull());

        QVERIFY(h.open());
        // Main's page shows its conversation, and a message sent there joins it.
        QCOMPARE(h.parts().sessions->selectedSessionId(u"main"_s), trip.id);
        QTRY_COMPARE(h.parts().sessions->chatMessages().size(), trip.messages.size());
        h.parts().gateway->connect();
        QTRY_VERIFY_WITH_TIMEOUT(h.parts().gateway->isConnected(), 10000);
        h.parts().chat->sendChatMessage(u"Which tea is mildest?"_s, {});
        QTRY_VERIFY_WITH_TIMEOUT(h.parts().sessions->chatMessages().size() == trip.messages.size() + 2
                                     && h.parts().chat->taskState()->inflightSessionIds().isEmpty(),
                                 30000);
        QCOMPARE(h.parts().sessions->selectedSessionId(u"main"_s), trip.id);
        QTRY_VERIFY_WITH_TIMEOUT(ChatSessionStore().loadSession(trip.id)->messages.size() == trip.messages.size() + 2,
                                 10000);
        QVERIFY(ChatSessionStore().loadSession(leftover.id)->messages.isEmpty());

        QQuickItem *sidebar = h.shown(h.root(), u"sidebar"_s);
        QVERIFY(sidebar);
        // The commander's group is in the sidebar, with its chat.
        QTRY_VERIFY_WITH_TIMEOUT(h.shown(sidebar, u"agentRow_commander"_s), 10000);
        QQuickItem *group = h.shown(sidebar, u"agentRow_commander"_s);
        QQuickItem *chevron = h.shown(group, u"chevron"_s);
        QVERIFY(chevron);
        QTest::mouseClick(h.window.get(), Qt::LeftButton, {},
                          chevron->mapToScene(QPointF(chevron->width() / 2, chevron->height() / 2)).toPoint());
        QTRY_VERIFY(!h.shownWithPrefix(group, u"sessionRow_"_s).isEmpty());
        QVERIFY(h.parts().navigation->chatSessionStore()->loadSession(commanderChat));

        // The panel shows the collaboration, waiting for the answers to its questions.
        QTRY_VERIFY_WITH_TIMEOUT(h.shown(h.root(), u"collabPanel"_s), 10000);
        QVERIFY(h.parts().windowState->showCollabPanel());
        const CollabViewModel *engine = h.parts().collab->engine();
        QVERIFY(engine && engine->session());
        QCOMPARE(engine->session()->id, collaboration);
        QTRY_VERIFY(h.shown(h.root(), u"clarifyCard"_s));
    }
};

int main(int argc, char *argv[])
{
    // Settings of this test's own, shared by both runs of the app and by no other test.
    const QTemporaryDir userFolder;
    TestHome::placeUserFoldersIn(userFolder);
    MarkdownPageScheme::registerScheme();
    WebProfiles::prepareProcess();
    // The test links Qt Widgets, so QtTest's mouse helpers take the application for a QApplication.
    QApplication application(argc, argv);
    // The settings the first run wrote (tests/e2e/ChatAppHost.cpp names the same).
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QApplication::setApplicationName(QStringLiteral("Zorvath"));
    tst_SessionRestoreEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SessionRestoreEndToEnd.moc"
