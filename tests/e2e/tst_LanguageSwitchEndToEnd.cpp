/*
 * Opens the app's main window in this process with a sign-in already stored, changes the language
 * from English to Chinese and compares what was there before with what is there after. Both tests
 * share one opening routine and follow the same pattern: bring a view into a recognisable state,
 * hold a guarded pointer to it, switch, wait for the replacement, then check that the state was
 * carried over. The shell is recognised by its process id and its lines, the Help window by its
 * geometry. The language manager is shared by the whole process, so each test puts English back
 * when it ends.
 */
#include "HostedServiceFixture.h"
#include "QuickItemSearch.h"
#include "TestHome.h"

#include "App/AppServices.h"
#include "App/MainContentRouter.h"
#include "App/OrvaneInstallerApp.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/AuthSecretStore.h"
#include "Core/Auth/FileSecretStore.h"
#include "Features/Chat/Terminal/ShellTerminalView.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Help/ViewModels/HelpAssistantWindowController.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Localization/LanguageManager.h"
#include "Platform/WebProfiles.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// A change of language through the real window rebuilds the views and ends
// no process and closes no window: the terminal panel's shell, its screen
// and its scrollback are the same afterwards (only closing the panel ends
// the shell), and the Help window stays open.
class tst_LanguageSwitchEndToEnd : public QObject
{
    Q_OBJECT

private:
    // The upper limit for one wait in milliseconds; the polling checks go on as soon as their
    // condition holds.
    static constexpr int waitMs = 20000;

    // Returns the first shown item of that name, or null, so a call can serve directly as the
    // condition of a polling check.
    static QQuickItem *shown(QQuickWindow *window, const QString &name)
    {
        QList<QQuickItem *> found;
        collectShownItems(window->contentItem(), [&](QQuickItem *item) { return item->objectName() == name; }, found);
        return found.isEmpty() ? nullptr : found.constFirst();
    }
    // Clicks the middle of the item in scene coordinates: an unscaled item of 100 by 40 at (10,
    // 20) is clicked at (60, 40). The item must not be null.
    static void click(QQuickWindow *window, QQuickItem *item)
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Looks for a line that equals the text once trimmed. Equality matters: the typed command is
    // echoed on the screen too, and a search for a part could match that echo instead of the
    // output.
    static bool hasLine(const TerminalSession *session, const QString &text)
    {
        if (!session)
            return false;
        // Scrollback lines have negative numbers, the oldest first. With 40 of them and 24 rows on
        // screen the loop runs from -40 to 23.
        for (int line = -session->scrollbackCount(); line < session->rows(); ++line) {
            if (session->lineText(line).trimmed() == text)
                return true;
        }
        return false;
    }
    // Signal 0 delivers nothing and only asks whether the process exists. Other errors, such as a
    // missing permission, mean that it does, so only ESRCH counts as gone.
    static bool processGone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

    // The signed-in app's real window, shown on the dashboard.
    struct SignedInWindow {
        // Members are destroyed in reverse order: the engine with its window goes first, then the
        // app that the window uses, then the hosted service.
        HostedServiceFixture hosted;
        std::unique_ptr<OrvaneInstallerApp> app;
        QQmlApplicationEngine engine;
        // Points to the engine's root object and is not owned here.
        QQuickWindow *window = nullptr;
    };

    // A failed check returns from this function only, so a caller must ask currentTestFailed()
    // before it uses the window.
    static void openSignedIn(SignedInWindow &opened)
    {
        QVERIFY(opened.hosted.isRunning());
        const QJsonObject tokens = opened.hosted.signIn();
        // The tokens are stored before the app exists; the app gets its own store on the same path
        // further down and finds them there.
        FileSecretStore secrets(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath());
        secrets.save(u"access_token"_s, tokens.value(u"access_token"_s).toString());
        secrets.save(u"refresh_token"_s, tokens.value(u"refresh_token"_s).toString());
        // One hour ahead, in seconds with three decimals: 1700000000 becomes "1700003600.000". The
        // fixed format matters, as the default one keeps six significant digits and would lose the
        // time.
        secrets.save(u"token_expires_at"_s, QString::number(double(QDateTime::currentSecsSinceEpoch() + 3600), 'f', 3));
        LanguageManager::shared()->setSelectedLanguage(u"en"_s);

        opened.app = std::make_unique<OrvaneInstallerApp>();
        // The store must be in place before the read of the sign-in starts two lines below.
        opened.app->authManager()->setSecretStore(
            std::make_shared<FileSecretStore>(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath()));
        opened.app->startSignInRead();
        opened.engine.addImportPath(u"qrc:/qt/qml"_s);
        // Initial properties count only for a later load, so the app is handed over first.
        opened.engine.setInitialProperties({{u"app"_s, QVariant::fromValue(opened.app.get())}});
        opened.engine.load(QUrl(u"qrc:/qt/qml/Zorvath/App/Main.qml"_s));
        QCOMPARE(opened.engine.rootObjects().size(), 1);
        opened.window = qobject_cast<QQuickWindow *>(opened.engine.rootObjects().constFirst());
        QVERIFY(opened.window && QTest::qWaitForWindowExposed(opened.window));
        QTRY_COMPARE_WITH_TIMEOUT(int(opened.window->findChild<MainContentRouter *>()->viewMode()),
                                  int(MainContentRouter::Dashboard), waitMs);
    }

    // Searches anew on each call, because the window after a language change is another object
    // than the one before. Hidden windows are passed over.
    static QQuickWindow *shownHelpWindow()
    {
        for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
            if (candidate->objectName() == u"helpAssistantWindow"_s && candidate->isVisible())
                return qobject_cast<QQuickWindow *>(candidate);
        }
        return nullptr;
    }

private Q_SLOTS:
    void aLanguageChangeKeepsTheTerminalsShell()
    {
        TestHome home;
        // Set before the app is created, so the panel does not depend on the shell of whoever runs
        // the test.
        qputenv("SHELL", "/bin/bash");
        home.installFakeCore("{\"version\": \"1.2.3\"}");
        SignedInWindow opened;
        openSignedIn(opened);
        if (QTest::currentTestFailed())
            return;
        QQuickWindow *window = opened.window;
        LanguageManager *language = LanguageManager::shared();
        OrvaneInstallerApp *app = opened.app.get();

        // The titlebar's button opens the panel; a marker goes into its scrollback.
        QTRY_VERIFY_WITH_TIMEOUT(shown(window, u"terminalToggle"_s), waitMs);
        click(window, shown(window, u"terminalToggle"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shown(window, u"shellTerminal"_s), waitMs);
        // The guarded pointer becomes null when the view is deleted, which is how the rebuild is
        // noticed after the switch.
        QPointer<ShellTerminalView> before = qobject_cast<ShellTerminalView *>(shown(window, u"shellTerminal"_s));
        QVERIFY(before);
        QTRY_VERIFY_WITH_TIMEOUT(before->isRunning(), waitMs);
        // The process id is kept as a plain number, since it has to outlive the view it came from.
        const pid_t shell = before->session()->processId();
        // The shell works out 6*7, so "marker-42" can only come from its output and never from the
        // echoed command. Sixty lines are there to push the first ones off the screen into the
        // scrollback.
        before->typeText(u"for n in $(seq 1 60); do echo line-$n; done; echo marker-$((6*7))\r"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hasLine(before->session(), u"marker-42"_s), waitMs);
        QVERIFY(hasLine(before->session(), u"line-1"_s));
        QVERIFY(before->session()->scrollbackCount() > 0);

        language->setSelectedLanguage(u"zh-Hans"_s);
        // Runs on an early return from a failed check too, and before the app is destroyed, as it
        // was declared after it.
        const auto restoreLanguage = qScopeGuard([language] { language->setSelectedLanguage(u"en"_s); });
        // The views were made anew, and the new panel shows the same shell with its lines.
        QTRY_VERIFY_WITH_TIMEOUT(!before, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(shown(window, u"shellTerminal"_s), waitMs);
        auto *after = qobject_cast<ShellTerminalView *>(shown(window, u"shellTerminal"_s));
        QVERIFY(after);
        QTRY_VERIFY_WITH_TIMEOUT(after->isRunning(), waitMs);
        // The same process id means that the new view took over the running shell rather than
        // starting one.
        QCOMPARE(after->session()->processId(), shell);
        QVERIFY(!processGone(shell));
        QVERIFY(hasLine(after->session(), u"line-1"_s));
        QVERIFY(hasLine(after->session(), u"marker-42"_s));
        // Still the shell of before, with the state it had.
        after->typeText(u"echo again-$$\r"_s);
        // The shell replaces $$ with its own process id: for shell 4321 the line reads
        // "again-4321". It also proves that input from the new view reaches the old shell.
        QTRY_VERIFY_WITH_TIMEOUT(hasLine(after->session(), u"again-%1"_s.arg(shell)), waitMs);

        // Closing the panel still ends it.
        QQuickItem *close = shown(window, u"terminalCloseButton"_s);
        QVERIFY(close);
        click(window, close);
        // The panel's state changes first; the process may take longer to end and is waited for
        // separately.
        QTRY_VERIFY(!app->services()->dashboardWindow().windowState->terminalOpen());
        QTRY_VERIFY_WITH_TIMEOUT(processGone(shell), waitMs);
    }

    // The Help window opened with F1 is still open after a language change,
    // now in the new language, where it was.
    void aLanguageChangeKeepsTheHelpWindowOpen()
    {
        TestHome home;
        home.installFakeCore("{\"version\": \"1.2.3\"}");
        SignedInWindow opened;
        openSignedIn(opened);
        if (QTest::currentTestFailed())
            return;
        opened.window->requestActivate();
        // Qt's window shortcuts work in the active window, so the key is pressed only once
        // activation has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(opened.window->isActive(), waitMs);
        QTest::keyClick(opened.window, Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(shownHelpWindow(), waitMs);
        QCOMPARE(shownHelpWindow()->title(), u"Help"_s);
        QPointer<QQuickWindow> before = shownHelpWindow();
        // Four different offsets change position and size, so a window made anew with its initial
        // geometry would not match: 800 by 600 at (100, 100) becomes 831 by 617 at (137, 123).
        before->setGeometry(QRect(before->x() + 37, before->y() + 23, before->width() + 31, before->height() + 17));
        const QRect geometry = before->geometry();
        // The move reaches the window through the platform, and then the controller.
        QTRY_COMPARE_WITH_TIMEOUT(opened.app->services()->helpAssistant()->windowGeometry(), geometry, waitMs);

        LanguageManager::shared()->setSelectedLanguage(u"zh-Hans"_s);
        const auto restoreLanguage = qScopeGuard([] { LanguageManager::shared()->setSelectedLanguage(u"en"_s); });
        // The old window may still be found for a moment, so the wait asks for the translated
        // title and not just for a window.
        QTRY_VERIFY_WITH_TIMEOUT(shownHelpWindow() && shownHelpWindow()->title() == u"帮助"_s, waitMs);
        // Made anew in the place and size it had.
        QVERIFY(before.isNull());
        // The geometry is compared on the new window itself, and the controller must agree that it
        // is shown.
        QCOMPARE(shownHelpWindow()->geometry(), geometry);
        QVERIFY(opened.app->services()->helpAssistant()->isWindowShown());
    }
};

int main(int argc, char *argv[])
{
    // Settings, answers and the sign-in go to a folder of the test's own.
    const QTemporaryDir userFolder;
    // The folders are set before the application object and the test exist, so nothing is read
    // from the real user's folders first. The temporary folder is declared before both and is
    // therefore removed last.
    TestHome::placeUserFoldersIn(userFolder);
    MarkdownPageScheme::registerScheme();
    WebProfiles::prepareProcess();
    QApplication application(argc, argv);
    tst_LanguageSwitchEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LanguageSwitchEndToEnd.moc"
