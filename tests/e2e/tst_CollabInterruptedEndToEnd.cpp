#include "PendingEvents.h"
#include "QuickItemSearch.h"
#include "StandInCli.h"
#include "StandInGateway.h"
#include "TestHome.h"

#include "App/AppServices.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/Composer/ChatSubmissionRules.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Collab/ViewModels/CollabEngineHost.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Platform/WebProfiles.h"

#include <QFile>
#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The app started again after it was killed in the middle of a collaboration
// whose turns the gateway no longer runs: the panel shows it interrupted,
// without a spinning sub-task, and its Retry runs it to the end while its
// Cancel ends it.
class tst_CollabInterruptedEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Also written out inside the JSON below and used as the folder name, so all of them have to
    // stay the same.
    static inline const QString collabId = u"collab-20261227-093000"_s;
    // The limit for the whole resumed run, 60 seconds for both sub-tasks; the wait ends as soon as
    // they are done.
    static constexpr int turnMs = 60000;

    // Members go in reverse order: the window first, then the app, the core and the home.
    struct Home
    {
        TestHome home;
        StandInCli cli{home};
        StandInGateway standIn{home};
        std::unique_ptr<AppServices> services;
        QQmlEngine engine;
        std::unique_ptr<QQuickWindow> window;
        // Setting a parent item does not hand over ownership, so the view is owned here. Declared
        // last, it is deleted before the window that shows it.
        std::unique_ptr<QObject> view;

        DashboardViewModel *dashboard() const { return services->dashboardViewModel(); }
        const DashboardWindow &parts() const { return services->dashboardWindow(); }
        // Can be null, or have no session, for a while after the start; openInterrupted() waits
        // for both.
        CollabViewModel *collab() const { return parts().collab->engine(); }

        // Builds the services, then the QML view on top of them, and returns once the window is
        // exposed. False means that the queued calls did not get through, the QML did not load or
        // the window did not appear.
        bool open()
        {
            services = std::make_unique<AppServices>();
            parts().composer->setActiveComposerModel(QString());
            // The dashboard's queued first look at the service is let through before the view
            // exists.
            if (!PendingEvents::waitForQueuedCalls(dashboard()))
                return false;
            parts().gateway->setClockScale(0.05);
            // Lets the engine find the Zorvath.App module among the compiled-in resources.
            engine.addImportPath(u"qrc:/qt/qml"_s);
            QQmlComponent component(&engine);
            component.setData("import Zorvath.App\nDashboardRoute { width: 1400; height: 900 }",
                              QUrl(u"qrc:/tst_CollabInterruptedEndToEnd.qml"_s));
            // Passed as an initial property so that the bindings already have the services when
            // they are first evaluated; set afterwards, they would first run without them. The
            // view gets a plain pointer, and Home keeps ownership.
            view.reset(component.createWithInitialProperties({{u"services"_s, QVariant::fromValue(services.get())}}));
            if (!view) {
                qWarning() << component.errors();
                return false;
            }
            window = std::make_unique<QQuickWindow>();
            // The loaded root is an item and not a window, so it is shown only once it hangs below
            // a window's content item.
            qobject_cast<QQuickItem *>(view.get())->setParentItem(window->contentItem());
            window->resize(1400, 900);
            window->show();
            return QTest::qWaitForWindowExposed(window.get());
        }

        QList<QQuickItem *> allShown(const QString &name) const
        {
            QList<QQuickItem *> found;
            // Searched afresh on each call, because buttons come and go with the collaboration's
            // state and a kept pointer could outlive its item.
            collectShownItems(window->contentItem(), [&](QQuickItem *item) { return item->objectName() == name; }, found);
            return found;
        }
        QQuickItem *shown(const QString &name) const
        {
            const QList<QQuickItem *> found = allShown(name);
            return found.isEmpty() ? nullptr : found.constFirst();
        }
        void click(QQuickItem *item) const
        {
            // Clicks the middle of the item in window coordinates: an unscaled 80 by 24 button at
            // (100, 50) is hit at (140, 62). The item must not be null.
            QTest::mouseClick(window.get(), Qt::LeftButton, {},
                              item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        }
    };

    // What the killed run left: the plan approved, sub-task 1 running, 2 waiting for it.
    static void writeRunningCollaboration(const TestHome &home)
    {
        const QByteArray session = R"({
    "clarifyDialogue": [],
    "createdAt": "2026-12-27T09:30:00Z",
    "id": "collab-20261227-093000",
    "phase": "executing",
    "subtasks": [
        {"affectedFiles": [], "dependsOn": [], "id": 1, "needsRecruit": false,
         "prompt": "Write a short list of green teas.", "status": {"type": "inProgress"}, "title": "Green teas"},
        {"affectedFiles": [], "dependsOn": [1], "id": 2, "needsRecruit": false,
         "prompt": "Write a short list of black teas.", "status": {"type": "pending"}, "title": "Black teas"}
    ],
    "summary": "Two lists of teas",
    "taskContext": "Two short lists of teas.",
    "taskDescription": "Write two short lists of teas"
}
)";
        // Has to be written before the services are built, so that the session is already there
        // when the app starts.
        home.writeFile(u".orvane/workspace-commander/"_s + collabId + u"/session.json"_s, session);
        // A default QSettings depends on the organization and application names set in main(), so
        // these values land where the app looks for its own.
        QSettings settings;
        settings.setValue(QLatin1String(DashboardWindowState::collabPanelShownKey), true);
        // A hidden or collapsed panel would keep its buttons from being found and clicked.
        settings.setValue(QLatin1String(DashboardWindowState::collabPanelCollapsedKey), false);
        // Writes the values out now instead of leaving it to the event loop later.
        settings.sync();
    }

    // Keeps the order of the sub-tasks, so the first entry belongs to id 1. A session must be
    // loaded.
    static QList<CollabTaskStatus::Kind> statuses(const CollabViewModel *collab)
    {
        QList<CollabTaskStatus::Kind> kinds;
        for (const CollabSubTask &task : collab->session()->subtasks)
            kinds.append(task.status.kind);
        return kinds;
    }

    // The restarted app shows the collaboration interrupted, with nothing spinning.
    static bool openInterrupted(Home &h)
    {
        writeRunningCollaboration(h.home);
        if (!h.standIn.start() || !h.open())
            return false;
        // Panel, view model and session are all needed; the tests use them without asking again.
        if (!QTest::qWaitFor([&] { return h.shown(u"collabPanel"_s) && h.collab() && h.collab()->session(); }, 10000))
            return false;
        // Both buttons being shown is what lets the tests pass the result of shown() straight to
        // click().
        return QTest::qWaitFor([&] { return h.shown(u"resumeButton"_s) && h.shown(u"cancelAllButton"_s); }, 10000);
    }

private Q_SLOTS:
    void init()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
    }

    void retryRunsTheInterruptedCollaborationToItsEnd()
    {
        Home h;
        QVERIFY(openInterrupted(h));
        // Belongs to the services inside h, so it is valid only as long as h is.
        CollabViewModel *collab = h.collab();
        QCOMPARE(collab->session()->id, collabId);
        QVERIFY(collab->isInterrupted());
        QVERIFY(!collab->isRunning());
        // Sub-task 1 was stored as inProgress and comes back failed, with the interruption as its
        // reason. Sub-task 2 was stored as pending and stays that way.
        QCOMPARE(statuses(collab), (QList{CollabTaskStatus::Kind::failed, CollabTaskStatus::Kind::pending}));
        QCOMPARE(collab->session()->subtasks.constFirst().status.reason, CollabViewModel::interruptedReason());
        QVERIFY(h.shown(u"phaseStatusText"_s));
        // A command typed into the commander's chat reaches the collaboration, not a new request.
        QCOMPARE(ChatSubmissionRules::route(u"retry #1"_s, CollabViewModel::commanderId, collab->routingSnapshot()),
                 ChatSubmissionRoute::CommanderFollowUp);

        h.click(h.shown(u"resumeButton"_s));
        QTRY_VERIFY(collab->isRunning());
        QVERIFY(!collab->isInterrupted());
        // One click has to carry both sub-tasks: 1 runs again, and 2, which depends on it,
        // follows.
        QTRY_VERIFY_WITH_TIMEOUT(collab->phase() == CollabPhase::Completed && !collab->isRunning(), turnMs);
        QCOMPARE(statuses(collab), (QList{CollabTaskStatus::Kind::completed, CollabTaskStatus::Kind::completed}));
        QCOMPARE(collab->progressText(), u"2/2"_s);
        QVERIFY(!h.shown(u"resumeButton"_s));
        QVERIFY(!h.shown(u"cancelAllButton"_s));
    }

    void cancelEndsTheInterruptedCollaboration()
    {
        Home h;
        QVERIFY(openInterrupted(h));
        CollabViewModel *collab = h.collab();
        h.click(h.shown(u"cancelAllButton"_s));
        QTRY_VERIFY(!collab->isInterrupted());
        // Completed means closed here, not successful: no sub-task has finished.
        QCOMPARE(collab->phase(), CollabPhase::Completed);
        QVERIFY(!collab->isRunning());
        // Sub-task 1 keeps its failure, and 2, which never started, goes from pending to skipped.
        QCOMPARE(statuses(collab), (QList{CollabTaskStatus::Kind::failed, CollabTaskStatus::Kind::skipped}));
        QTRY_VERIFY(!h.shown(u"resumeButton"_s) && !h.shown(u"cancelAllButton"_s));
        // Ended on disk too: the next start finds nothing to resume.
        collab->waitForSessionWrites();
        QFile stored(h.home.filePath(u".orvane/workspace-commander/"_s + collabId + u"/session.json"_s));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // Matches the text exactly, with one space after the colon, so it also depends on how the
        // session file is formatted.
        QVERIFY(stored.readAll().contains("\"phase\": \"completed\""));
        // What the user types next is a new request to the commander.
        QCOMPARE(ChatSubmissionRules::route(u"retry #1"_s, CollabViewModel::commanderId, collab->routingSnapshot()),
                 ChatSubmissionRoute::CommanderIntentCheck);
    }
};

int main(int argc, char *argv[])
{
    // Declared before the application object, so the folder is removed only after the application
    // is gone.
    const QTemporaryDir userFolder;
    TestHome::placeUserFoldersIn(userFolder);
    // These two calls stay ahead of the application object, as process-wide web setup such as Qt
    // WebEngine's custom schemes requires.
    MarkdownPageScheme::registerScheme();
    WebProfiles::prepareProcess();
    // The test links Qt Widgets, so QtTest's mouse helpers take the application for a QApplication.
    QApplication application(argc, argv);
    // Set before the tests run, because the settings written for the panel are stored under these
    // names.
    QApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QApplication::setApplicationName(QStringLiteral("Zorvath"));
    tst_CollabInterruptedEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CollabInterruptedEndToEnd.moc"
