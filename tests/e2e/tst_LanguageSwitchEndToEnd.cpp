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
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Localization/LanguageManager.h"
#include "Platform/WebProfiles.h"

#include <QApplication>
#include <QDateTime>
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
// no process: the terminal panel's shell, its screen and its scrollback are
// the same afterwards; only closing the panel ends the shell.
class tst_LanguageSwitchEndToEnd : public QObject
{
    Q_OBJECT

private:
    static constexpr int waitMs = 20000;

    static QQuickItem *shown(QQuickWindow *window, const QString &name)
    {
        QList<QQuickItem *> found;
        collectShownItems(window->contentItem(), [&](QQuickItem *item) { return item->objectName() == name; }, found);
        return found.isEmpty() ? nullptr : found.constFirst();
    }
    static void click(QQuickWindow *window, QQuickItem *item)
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    static bool hasLine(const TerminalSession *session, const QString &text)
    {
        if (!session)
            return false;
        for (int line = -session->scrollbackCount(); line < session->rows(); ++line) {
            if (session->lineText(line).trimmed() == text)
                return true;
        }
        return false;
    }
    static bool processGone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

private Q_SLOTS:
    void aLanguageChangeKeepsTheTerminalsShell()
    {
        TestHome home;
        qputenv("SHELL", "/bin/bash");
        HostedServiceFixture hosted;
        QVERIFY(hosted.isRunning());
        home.installFakeCore("{\"version\": \"1.2.3\"}");
        const QJsonObject tokens = hosted.signIn();
        FileSecretStore secrets(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath());
        secrets.save(u"access_token"_s, tokens.value(u"access_token"_s).toString());
        secrets.save(u"refresh_token"_s, tokens.value(u"refresh_token"_s).toString());
        secrets.save(u"token_expires_at"_s, QString::number(double(QDateTime::currentSecsSinceEpoch() + 3600), 'f', 3));
        LanguageManager *language = LanguageManager::shared();
        language->setSelectedLanguage(u"en"_s);

        auto app = std::make_unique<OrvaneInstallerApp>();
        app->authManager()->setSecretStore(
            std::make_shared<FileSecretStore>(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath()));
        app->startSignInRead();
        QQmlApplicationEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        engine.setInitialProperties({{u"app"_s, QVariant::fromValue(app.get())}});
        engine.load(QUrl(u"qrc:/qt/qml/Zorvath/App/Main.qml"_s));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE_WITH_TIMEOUT(int(window->findChild<MainContentRouter *>()->viewMode()),
                                  int(MainContentRouter::Dashboard), waitMs);

        // The titlebar's button opens the panel; a marker goes into its scrollback.
        QTRY_VERIFY_WITH_TIMEOUT(shown(window, u"terminalToggle"_s), waitMs);
        click(window, shown(window, u"terminalToggle"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shown(window, u"shellTerminal"_s), waitMs);
        QPointer<ShellTerminalView> before = qobject_cast<ShellTerminalView *>(shown(window, u"shellTerminal"_s));
        QVERIFY(before);
        QTRY_VERIFY_WITH_TIMEOUT(before->isRunning(), waitMs);
        const pid_t shell = before->session()->processId();
        before->typeText(u"for n in $(seq 1 60); do echo line-$n; done; echo marker-$((6*7))\r"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hasLine(before->session(), u"marker-42"_s), waitMs);
        QVERIFY(hasLine(before->session(), u"line-1"_s));
        QVERIFY(before->session()->scrollbackCount() > 0);

        language->setSelectedLanguage(u"zh-Hans"_s);
        const auto restoreLanguage = qScopeGuard([language] { language->setSelectedLanguage(u"en"_s); });
        // The views were made anew, and the new panel shows the same shell with its lines.
        QTRY_VERIFY_WITH_TIMEOUT(!before, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(shown(window, u"shellTerminal"_s), waitMs);
        auto *after = qobject_cast<ShellTerminalView *>(shown(window, u"shellTerminal"_s));
        QVERIFY(after);
        QVERIFY(after->isRunning());
        QCOMPARE(after->session()->processId(), shell);
        QVERIFY(!processGone(shell));
        QVERIFY(hasLine(after->session(), u"line-1"_s));
        QVERIFY(hasLine(after->session(), u"marker-42"_s));
        // Still the shell of before, with the state it had.
        after->typeText(u"echo again-$$\r"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hasLine(after->session(), u"again-%1"_s.arg(shell)), waitMs);

        // Closing the panel still ends it.
        QQuickItem *close = shown(window, u"terminalCloseButton"_s);
        QVERIFY(close);
        click(window, close);
        QTRY_VERIFY(!app->services()->dashboardViewModel()->windowState()->terminalOpen());
        QTRY_VERIFY_WITH_TIMEOUT(processGone(shell), waitMs);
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
    tst_LanguageSwitchEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LanguageSwitchEndToEnd.moc"
