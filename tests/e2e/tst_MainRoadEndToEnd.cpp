#include "HostedServiceFixture.h"
#include "QmlWarningGuard.h"
#include "QuickItemSearch.h"
#include "StandInLaunchJobs.h"
#include "TestHome.h"

#include "App/AppDelegate.h"
#include "App/AppServices.h"
#include "App/MainContentRouter.h"
#include "App/OrvaneInstallerApp.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/AuthSecretStore.h"
#include "Core/Auth/FileSecretStore.h"
#include "Core/Gateway/GatewayClient.h"
#include "Core/Install/BundledResources.h"
#include "Core/Install/NodeInstaller.h"
#include "Core/Install/OrvaneInstaller.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Installation/InstallationState.h"
#include "Features/Installation/InstallationViewModel.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Platform/WebProfiles.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The main road through the real window, the way a person takes it: sign in
// against the stand-in hosted service, the installation wizard from the
// bundled archives, the dashboard with the gateway running, a streamed
// Markdown reply, a second chat with a run stopped, and the way back to the
// first.
class tst_MainRoadEndToEnd : public QObject
{
    Q_OBJECT

private:
    static int freeLoopbackPort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }

    // Members go in reverse order: the app first, then the gateway it
    // started, the hosted service and the home, also when a check failed.
    struct Window
    {
        TestHome home;
        HostedServiceFixture hosted;
        StandInLaunchJobs gatewayJob{home};
        int port = freeLoopbackPort();
        std::unique_ptr<OrvaneInstallerApp> app;
        std::unique_ptr<QQmlApplicationEngine> engine;
        QQuickWindow *window = nullptr;

        Window()
        {
            // A gateway port of the user's own, so the test never meets another core on the default one.
            home.writeFile(QStringLiteral(".orvane/orvane.json"),
                           QStringLiteral("{\"gateway\": {\"port\": %1}}\n").arg(port).toUtf8());
        }

        bool open()
        {
            app = std::make_unique<OrvaneInstallerApp>();
            AuthManager *auth = app->authManager();
            auth->setSecretStore(std::make_shared<FileSecretStore>(QString::fromLatin1(AuthSecretStore::service),
                                                                   FileSecretStore::defaultPath()));
            auth->setUrlOpener([](QUrl) -> QCoro::Task<bool> { co_return true; });
            AuthManager::Timing timing;
            timing.pollIntervalMs = 100;
            auth->setTiming(timing);
            InstallationViewModel *wizard = app->services()->installationViewModel();
            wizard->nodeInstaller()->setVerificationPause(std::chrono::milliseconds(0));
            wizard->orvaneInstaller()->setVerificationPause(std::chrono::milliseconds(0));

            engine = std::make_unique<QQmlApplicationEngine>();
            engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
            engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(app.get())}});
            engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/App/Main.qml")));
            if (engine->rootObjects().isEmpty())
                return false;
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
            app->appDelegate()->applicationDidFinishLaunching();
            return window && QTest::qWaitForWindowExposed(window) && window->width() >= 1200;
        }

        MainContentRouter *router() const { return window->findChild<MainContentRouter *>(); }
        const DashboardWindow &parts() const { return app->services()->dashboardWindow(); }
        InstallationState *wizardState() const { return app->services()->installationState(); }

        // Items on screen by objectName: visible, in the window, not faded out.
        QList<QQuickItem *> shown(const QString &name) const
        {
            QList<QQuickItem *> found;
            collectShownItems(window->contentItem(), [&](QQuickItem *item) { return item->objectName() == name; }, found);
            return found;
        }

        QList<QQuickItem *> shownWithPrefix(const QString &prefix) const
        {
            QList<QQuickItem *> found;
            collectShownItems(window->contentItem(), [&](QQuickItem *item) { return item->objectName().startsWith(prefix); }, found);
            return found;
        }

        QQuickItem *one(const QString &name) const
        {
            const QList<QQuickItem *> items = shown(name);
            return items.isEmpty() ? nullptr : items.constFirst();
        }


        bool isClickable(const QString &name) const
        {
            QQuickItem *item = one(name);
            return item && item->isEnabled() && item->width() > 0 && item->height() > 0;
        }

        void click(QQuickItem *item) const
        {
            const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
        }

        void click(const QString &name) const { click(one(name)); }

        void type(const QString &name, const QString &text) const
        {
            click(name);
            for (const QChar character : text) {
                // A new line inside the message, not a send.
                if (character == QLatin1Char('\n'))
                    QTest::keyClick(window, Qt::Key_Return, Qt::ShiftModifier);
                else
                    QTest::keyClick(window, character.toLatin1());
            }
        }

        // What a text item shows, without its markup.
        static QString shownText(QQuickItem *item)
        {
            QString text;
            const int length = item->property("length").toInt();
            if (!QMetaObject::invokeMethod(item, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0), Q_ARG(int, length)))
                return item->property("text").toString();
            return text;
        }

        QStringList texts(const QString &name) const
        {
            QStringList found;
            for (QQuickItem *item : shown(name))
                found.append(shownText(item));
            return found;
        }

        bool shows(const QString &name, const QString &text) const
        {
            const QStringList found = texts(name);
            return std::any_of(found.begin(), found.end(), [&](const QString &shownText) { return shownText.contains(text); });
        }

        // What is on screen and how far the wizard got, for failure messages.
        QString diagnostics() const
        {
            QList<QQuickItem *> named;
            collectShownItems(window->contentItem(), [](QQuickItem *item) { return !item->objectName().isEmpty(); }, named);
            QStringList names;
            for (QQuickItem *item : named)
                names.append(item->objectName());
            QQuickItem *editor = one(QStringLiteral("composerEditor"));
            InstallationViewModel *wizard = app->services()->installationViewModel();
            return QStringLiteral("route %1, step %2, error \"%3\"\non screen: %4\ncomposer: \"%5\"\n--- node log\n%6\n--- core log\n%7")
                .arg(router() ? int(router()->viewMode()) : -1)
                .arg(int(wizardState()->currentStep()))
                .arg(wizardState()->errorText(), names.join(QLatin1Char(' ')),
                     editor ? editor->property("text").toString() : QString(), wizard->nodeInstaller()->installationLog(),
                     wizard->orvaneInstaller()->installationLog());
        }
    };

    // Waits until the wizard is on `step` and `button` can be pressed, then
    // presses it; false when the wizard failed or never got there.
    static bool pressOnStep(Window &w, InstallationStep step, const QString &button)
    {
        const auto failed = [&w] { return w.wizardState()->hasError() || !w.shown(QStringLiteral("failureCard")).isEmpty(); };
        const bool reached = QTest::qWaitFor(
            [&] { return failed() || (w.wizardState()->currentStep() == step && w.isClickable(button)); }, 150'000);
        if (!reached || failed())
            return false;
        w.click(button);
        return true;
    }

    // The wizard's pages in turn, pressing what a person presses on each.
    // Steps that pass by themselves are seen through the state's change signal.
    static bool walkThroughWizard(Window &w)
    {
        InstallationViewModel *wizard = w.app->services()->installationViewModel();
        return pressOnStep(w, InstallationStep::Welcome, QStringLiteral("getStartedButton"))
            && pressOnStep(w, InstallationStep::OrvaneInstallation, QStringLiteral("continueButton"))
            && pressOnStep(w, InstallationStep::Configuration, QStringLiteral("generateButton"))
            && QTest::qWaitFor([wizard] { return !wizard->gatewayAuthToken().isEmpty(); })
            && pressOnStep(w, InstallationStep::Configuration, QStringLiteral("continueButton"))
            && pressOnStep(w, InstallationStep::Complete, QStringLiteral("goToManagementButton"));
    }

    static QQuickItem *sessionRowContaining(const Window &w, const QString &text)
    {
        for (QQuickItem *row : w.shownWithPrefix(QStringLiteral("sessionRow_"))) {
            if (row->objectName().contains(text))
                return row;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QmlWarningGuard::install();
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            QSKIP("node is missing: the stand-ins cannot run");
        if (!QFileInfo::exists(BundledResources::filePath(BundledResources::coreBundleName)))
            QSKIP("the build made no core bundle");
    }

    void newUserTakesTheMainRoad()
    {
        Window w;
        QVERIFY(w.hosted.isRunning());
        QVERIFY(w.open());

        // The sign-in gate; the stand-in approves the browser sign-in by itself.
        QTRY_VERIFY_WITH_TIMEOUT(w.isClickable(QStringLiteral("actionButton")), 20000);
        w.click(QStringLiteral("actionButton"));
        QTRY_VERIFY2_WITH_TIMEOUT(w.router() && w.router()->isSignedIn(), qPrintable(w.diagnostics()), 20000);

        // The initial screen without a core.
        QTRY_VERIFY2_WITH_TIMEOUT(w.isClickable(QStringLiteral("startButton")), qPrintable(w.diagnostics()), 30000);
        w.click(QStringLiteral("startButton"));
        QTRY_COMPARE_WITH_TIMEOUT(w.router()->viewMode(), MainContentRouter::Installation, 10000);

        QList<InstallationStep> visited{w.wizardState()->currentStep()};
        const QMetaObject::Connection recording = connect(w.wizardState(), &InstallationState::currentStepChanged, this,
                                                          [&visited, &w] { visited.append(w.wizardState()->currentStep()); });
        const bool walked = walkThroughWizard(w);
        disconnect(recording);
        QVERIFY2(walked, qPrintable(w.diagnostics()));
        qInfo() << "wizard steps shown:" << visited;
        QVERIFY2(visited.contains(InstallationStep::EnvironmentCheck), qPrintable(w.diagnostics()));
        QVERIFY2(visited.contains(InstallationStep::OrvaneInstallation), qPrintable(w.diagnostics()));
        QVERIFY2(visited.contains(InstallationStep::Configuration), qPrintable(w.diagnostics()));
        QVERIFY2(visited.constLast() == InstallationStep::Complete, qPrintable(w.diagnostics()));
        QVERIFY(QFileInfo::exists(w.home.filePath(QStringLiteral(".orvane/node/bin/node")))
                || !visited.contains(InstallationStep::NodeInstallation));

        // The dashboard, talking to the gateway the wizard started.
        QTRY_COMPARE_WITH_TIMEOUT(w.router()->viewMode(), MainContentRouter::Dashboard, 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(w.parts().gateway->isConnected(), qPrintable(w.diagnostics()), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(w.isClickable(QStringLiteral("composerEditor")), 10000);
        // A new user is asked once about the recommended extras; they decline.
        QTRY_VERIFY_WITH_TIMEOUT(w.isClickable(QStringLiteral("recommendedDecline")), 10000);
        w.click(QStringLiteral("recommendedDecline"));
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("scrim")).isEmpty(), 10000);

        // A message, and the reply streaming in as plain text, then as Markdown.
        w.type(QStringLiteral("composerEditor"), QStringLiteral("Plan my week\nstandin: slow ms=2400"));
        QTRY_VERIFY2_WITH_TIMEOUT(w.isClickable(QStringLiteral("sendButton")), qPrintable(w.diagnostics()), 5000);
        w.click(QStringLiteral("sendButton"));
        QTRY_VERIFY2_WITH_TIMEOUT(w.shows(QStringLiteral("messageText"), QStringLiteral("Plan my week")),
                                  qPrintable(w.diagnostics()), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(w.shows(QStringLiteral("plainText"), QStringLiteral("Hello")), qPrintable(w.diagnostics()), 20000);
        const QString partial = w.texts(QStringLiteral("plainText")).join(QString());
        QTRY_VERIFY2_WITH_TIMEOUT(w.shows(QStringLiteral("markdownView"), QStringLiteral("You wrote:")),
                                  qPrintable(w.diagnostics()), 30000);
        const QString rendered = w.texts(QStringLiteral("markdownView")).join(QString());
        QVERIFY2(rendered.contains(QStringLiteral("stand-in agent main")), qPrintable(rendered));
        QVERIFY2(!rendered.contains(QStringLiteral("**")), qPrintable(rendered));
        QVERIFY2(partial.size() < rendered.size(), qPrintable(partial));

        // A second chat, answered in its own timeline.
        QTRY_VERIFY_WITH_TIMEOUT(w.isClickable(QStringLiteral("newChatRow")), 5000);
        w.click(QStringLiteral("newChatRow"));
        QTRY_VERIFY_WITH_TIMEOUT(w.texts(QStringLiteral("markdownView")).isEmpty(), 10000);
        // A run that would never end, stopped with the same button.
        w.type(QStringLiteral("composerEditor"), QStringLiteral("Think forever\nstandin: hang"));
        w.click(QStringLiteral("sendButton"));
        QTRY_VERIFY2_WITH_TIMEOUT(w.shows(QStringLiteral("plainText"), QStringLiteral("Working on it"))
                                      || w.shows(QStringLiteral("markdownView"), QStringLiteral("Working on it")),
                                  qPrintable(w.diagnostics()), 20000);
        QVERIFY(w.one(QStringLiteral("sendButton"))->property("showsStop").toBool());
        w.click(QStringLiteral("sendButton"));
        QTRY_VERIFY_WITH_TIMEOUT(w.parts().chat->taskState()->inflightSessionIds().isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.one(QStringLiteral("sendButton"))->property("showsStop").toBool(), 5000);

        w.type(QStringLiteral("composerEditor"), QStringLiteral("standin: echo text=\"Second answer\""));
        w.click(QStringLiteral("sendButton"));
        QTRY_VERIFY2_WITH_TIMEOUT(w.shows(QStringLiteral("markdownView"), QStringLiteral("Second answer")),
                                  qPrintable(w.diagnostics()), 30000);

        // Back to the first chat from the sidebar.
        QTRY_VERIFY2_WITH_TIMEOUT(sessionRowContaining(w, QStringLiteral("Plan my week")), qPrintable(w.diagnostics()), 10000);
        w.click(sessionRowContaining(w, QStringLiteral("Plan my week")));
        QTRY_VERIFY2_WITH_TIMEOUT(w.shows(QStringLiteral("markdownView"), QStringLiteral("You wrote:")),
                                  qPrintable(w.diagnostics()), 10000);
        QVERIFY(!w.shows(QStringLiteral("markdownView"), QStringLiteral("Second answer")));

        // From the chat's composer to a new chat, which is there to be typed in: its composer has the focus.
        w.click(QStringLiteral("composerEditor"));
        w.click(QStringLiteral("newChatRow"));
        QTRY_VERIFY_WITH_TIMEOUT(w.texts(QStringLiteral("markdownView")).isEmpty(), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(w.one(QStringLiteral("composerEditor"))
                                      && w.one(QStringLiteral("composerEditor"))->hasActiveFocus(),
                                  qPrintable(w.diagnostics()), 5000);
    }
};

int main(int argc, char *argv[])
{
    // A screen the size of a laptop's, so the window opens at the size it asks for.
    const QTemporaryDir userFolder;
    const QString screenFile = userFolder.filePath(QStringLiteral("screen.json"));
    QFile screen(screenFile);
    if (screen.open(QIODevice::WriteOnly))
        screen.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1440, "height": 900, "logicalDpi": 96}]})");
    screen.close();
    // A new user: no settings, answers or sign-in left by an earlier run.
    TestHome::placeUserFoldersIn(userFolder);
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screenFile.toLocal8Bit());
    MarkdownPageScheme::registerScheme();
    WebProfiles::prepareProcess();
    QApplication application(argc, argv);
    tst_MainRoadEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainRoadEndToEnd.moc"
