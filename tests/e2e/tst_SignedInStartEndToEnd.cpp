#include "HostedServiceFixture.h"
#include "QmlWarningGuard.h"
#include "TestHome.h"

#include "App/AppServices.h"
#include "App/MainContentRouter.h"
#include "App/OrvaneInstallerApp.h"
#include "App/StartupCoreCheck.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/AuthSecretStore.h"
#include "Core/Auth/FileSecretStore.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Platform/WebProfiles.h"

#include <QApplication>
#include <QDateTime>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// Writes down each file the route loader is given, from the window's creation on.
class RouteFileLog : public QObject
{
    Q_OBJECT

public:
    explicit RouteFileLog(QObject *loader)
        : m_loader(loader)
    {
        record();
        connect(loader, SIGNAL(sourceChanged()), this, SLOT(record()));
    }

    QStringList files;

public Q_SLOTS:
    void record() { files.append(m_loader->property("source").toUrl().fileName()); }

private:
    QObject *m_loader;
};

// Whether `window` shows every part of the dashboard's first frame: its
// parts are made from files of their own, all before that frame.
bool showsWholeDashboard(const QQuickWindow *window)
{
    const QStringList parts{QStringLiteral("sidebar"), QStringLiteral("titleBar"), QStringLiteral("detailContent"),
                            QStringLiteral("chatGreeting")};
    return std::all_of(parts.cbegin(), parts.cend(), [window](const QString &name) {
        const auto *part = window->findChild<QQuickItem *>(name);
        return part && part->isVisible();
    });
}

// A signed-in start through the real window: a route known before the window
// is its first frame and its checking screen is never made, a check still
// running shows the checking screen first, and the update and core checks
// start only once the settled screen is drawn; no frame shows a dashboard
// still being built.
class tst_SignedInStartEndToEnd : public QObject
{
    Q_OBJECT

private:
    struct Frame
    {
        MainContentRouter::ViewMode route;
        bool checksStarted;
        // The file of the view the route loader showed.
        QString routeFile;
        bool showsWholeDashboard;
    };

private Q_SLOTS:
    void initTestCase() { QmlWarningGuard::install(); }

    void firstFramesAndChecks_data()
    {
        QTest::addColumn<bool>("hasCore");
        QTest::addColumn<bool>("checkEndsBeforeTheWindow");
        QTest::addColumn<int>("route");
        QTest::newRow("route known before the window") << true << true << int(MainContentRouter::Dashboard);
        // With no core at the usual place the probe asks the shells, which
        // takes longer than making the window.
        QTest::newRow("check still running") << false << false << int(MainContentRouter::Initial);
    }

    void firstFramesAndChecks()
    {
        QFETCH(bool, hasCore);
        QFETCH(bool, checkEndsBeforeTheWindow);
        QFETCH(int, route);
        TestHome home;
        HostedServiceFixture hosted;
        QVERIFY(hosted.isRunning());
        if (hasCore)
            home.installFakeCore("{\"version\": \"1.2.3\"}");
        const QJsonObject tokens = hosted.signIn();
        FileSecretStore secrets(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath());
        secrets.save(QStringLiteral("access_token"), tokens.value(QStringLiteral("access_token")).toString());
        secrets.save(QStringLiteral("refresh_token"), tokens.value(QStringLiteral("refresh_token")).toString());
        secrets.save(QStringLiteral("token_expires_at"),
                     QString::number(double(QDateTime::currentSecsSinceEpoch() + 3600), 'f', 3));

        auto app = std::make_unique<OrvaneInstallerApp>();
        app->authManager()->setSecretStore(
            std::make_shared<FileSecretStore>(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath()));
        app->startSignInRead();
        StartupCoreCheck *startCheck = app->services()->startupCoreCheck();
        if (checkEndsBeforeTheWindow)
            QTRY_VERIFY(startCheck->isFinished());

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(app.get())}});
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/App/Main.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        auto *router = window->findChild<MainContentRouter *>();
        QVERIFY(router);
        QVERIFY(router->isSignedIn());
        auto *routeLoader = window->findChild<QObject *>(QStringLiteral("routeLoader"));
        QVERIFY(routeLoader);
        const RouteFileLog routeFiles(routeLoader);

        // What each frame showed, and whether the checks had begun by then.
        QList<Frame> frames;
        QObject::connect(window, &QQuickWindow::beforeSynchronizing, window,
                         [&] {
                             frames.append({router->viewMode(), app->didStartBundledCoreCheck(),
                                            routeLoader->property("source").toUrl().fileName(),
                                            showsWholeDashboard(window)});
                         },
                         Qt::DirectConnection);
        QTRY_VERIFY(app->didStartBundledCoreCheck());
        QTRY_COMPARE(int(router->viewMode()), route);
        QVERIFY(!frames.isEmpty());
        QCOMPARE(frames.constFirst().route == MainContentRouter::Checking, !checkEndsBeforeTheWindow);
        // The first frame shows a view: the route's own, or the check's while it runs.
        QCOMPARE(frames.constFirst().routeFile,
                 checkEndsBeforeTheWindow ? QStringLiteral("DashboardRoute.qml") : QStringLiteral("StartupCheckingView.qml"));
        QVERIFY(!frames.constFirst().checksStarted);
        // No frame shows a dashboard still being built.
        for (const Frame &frame : std::as_const(frames)) {
            if (frame.routeFile == u"DashboardRoute.qml")
                QVERIFY2(frame.showsWholeDashboard, "a frame showed part of the dashboard");
        }
        for (const Frame &frame : std::as_const(frames)) {
            if (frame.route == MainContentRouter::Checking)
                QVERIFY2(!frame.checksStarted, "the checks began before the settled screen was drawn");
        }
        QVERIFY(std::any_of(frames.cbegin(), frames.cend(),
                            [route](const Frame &frame) { return int(frame.route) == route && !frame.checksStarted; }));
        QCOMPARE(routeFiles.files.contains(QStringLiteral("StartupCheckingView.qml")), !checkEndsBeforeTheWindow);
    }
};

int main(int argc, char *argv[])
{
    // Settings, answers and the sign-in go to a folder of the test's own.
    const QTemporaryDir userFolder;
    TestHome::placeUserFoldersIn(userFolder);
    MarkdownPageScheme::registerScheme();
    WebProfiles::prepareProcess();
    QApplication application(argc, argv);
    tst_SignedInStartEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SignedInStartEndToEnd.moc"
