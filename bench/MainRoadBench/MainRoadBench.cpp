// The app as a person starts it, in child processes of this program over a
// private home folder (signed in, core installed, gateway not running): the
// resident memory with a 5,000-message chat open, against the dashboard with
// no chat open and against the bare Qt Quick program (BareQuickWindow, which
// links Qt Quick only), and the same as PSS summed over each program's
// processes (the web engine's helpers included). Five interleaved rounds,
// one start of each kind per round; each ratio is the median of the rounds'.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/MainRoadBench
#include "BenchAppSetup.h"
#include "BenchFigure.h"
#include "BenchProcess.h"

#include "App/AppLauncher.h"
#include "App/AppServices.h"
#include "App/MainContentRouter.h"
#include "App/OrvaneInstallerApp.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/AuthSecretStore.h"
#include "Core/Auth/FileSecretStore.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Platform/HomeDirectory.h"

#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using namespace BenchAppSetup;

constexpr int kMessages = 5000;
const QString kAgent = QStringLiteral("main");

void report(const char *what)
{
    std::printf("%s %.1f %.1f\n", what, residentKilobytes() / 1024.0,
                BenchProcess::familyPssMegabytes(QCoreApplication::applicationPid()));
    std::fflush(stdout);
}

// ---- children ----

// The app's own start-up, the sign-in kept in the private home's file store;
// with `chatToOpen`, that chat is switched to after the first dashboard frame.
int appWindow(int argc, char **argv, const QString &chatToOpen)
{
    AppLauncher::prepareProcess();
    QApplication application(argc, argv);
    AppLauncher::describe(application);
    QTimer::singleShot(60'000, &application, [] { QCoreApplication::exit(3); });
    enum class Stage { Starting, ChatOpening, Done };
    auto stage = std::make_shared<Stage>(Stage::Starting);
    const DashboardWindow *parts = nullptr;
    AppLauncher::Hooks hooks;
    hooks.beforeWindow = [&parts](OrvaneInstallerApp &app, QQmlEngine &) {
        app.authManager()->setSecretStore(
            std::make_shared<FileSecretStore>(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath()));
        parts = &app.services()->dashboardWindow();
    };
    hooks.windowMade = [chatToOpen, stage, &parts](QQuickWindow &made) {
        QQuickWindow *window = &made;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [=, &parts] {
            const auto *router = window->findChild<MainContentRouter *>();
            if (*stage == Stage::Starting && router && router->viewMode() == MainContentRouter::Dashboard
                && window->findChild<QQuickItem *>(QStringLiteral("sidebar"))) {
                report("frame");
                if (chatToOpen.isEmpty()) {
                    *stage = Stage::Done;
                    QCoreApplication::exit(0);
                    return;
                }
                *stage = Stage::ChatOpening;
                parts->sessions->switchSessionGlobally(chatToOpen);
            } else if (*stage == Stage::ChatOpening && parts->chat->runtimeState()->messages(kAgent).size() >= kMessages) {
                *stage = Stage::Done;
                report("chat");
                QCoreApplication::exit(0);
                return;
            }
            window->update();
        });
    };
    return AppLauncher().exec(hooks);
}

// ---- parent ----

QString writeLongChat()
{
    ChatSession session;
    session.id = QUuid::createUuid();
    session.agentId = kAgent;
    session.title = QStringLiteral("Benchmark chat");
    session.createdAt = QDateTime::currentDateTimeUtc().addDays(-1);
    session.updatedAt = session.createdAt;
    for (int i = 0; i < kMessages; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
        message.content = i % 2 ? QStringLiteral("Here is what I found in **step %1**:\n\n- the build pins an old compiler\n"
                                                 "- the notes do not mention it\n\nThe fix is small; see `build.sh`.")
                                      .arg(i)
                                : QStringLiteral("Question %1: what changed in the build?").arg(i);
        message.timestamp = session.createdAt.addSecs(i);
        if (i % 2)
            message.completedAt = message.timestamp;
        session.messages.append(message);
    }
    ChatSessionStore store;
    store.saveSession(session);
    store.waitForPendingWrites();
    require(store.loadSession(session.id).has_value(), "the long chat was not saved");
    return session.id.toString(QUuid::WithoutBraces);
}

struct ChildRun
{
    double frameMegabytes = 0;
    double chatMegabytes = 0;
    double framePssMegabytes = 0;
    double chatPssMegabytes = 0;
};

ChildRun runChild(const QString &home, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(BenchProcess::environmentFor(home));
    child.start(QCoreApplication::applicationFilePath(), arguments);
    require(child.waitForFinished(90'000), "a child start did not end");
    require(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, "a child start failed");
    ChildRun run;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.value(0) == "frame") {
            run.frameMegabytes = fields.value(1).toDouble();
            run.framePssMegabytes = fields.value(2).toDouble();
        }
        if (fields.value(0) == "chat") {
            run.chatMegabytes = fields.value(1).toDouble();
            run.chatPssMegabytes = fields.value(2).toDouble();
        }
    }
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return appWindow(argc, argv, argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString());

    QCoreApplication application(argc, argv);
    QTemporaryDir emptyHome, chatHome;
    require(emptyHome.isValid() && chatHome.isValid(), "temporary homes");
    HomeDirectory::setOverride(emptyHome.path());
    prepareAppHome(true);
    HomeDirectory::setOverride(chatHome.path());
    prepareAppHome(true);
    // The only chat is the most recent one, so the dashboard opens with it.
    const QString chat = writeLongChat();
    HomeDirectory::clearOverride();

    const QStringList app{QStringLiteral("--child"), QStringLiteral("app")};
    const QStringList opened{QStringLiteral("--child"), QStringLiteral("app"), chat};
    // One untimed start of each first, so every measured one finds the files in the page cache.
    BenchProcess::bareFrame(emptyHome.path());
    runChild(emptyHome.path(), app);
    runChild(chatHome.path(), opened);
    BenchFigure::Series vsDashboard, vsBare, pssVsBare;
    for (int round = 0; round < BenchFigure::rounds; ++round) {
        const BenchProcess::FirstFrame bare = BenchProcess::bareFrame(emptyHome.path());
        const ChildRun dashboard = runChild(emptyHome.path(), app);
        const ChildRun withChat = runChild(chatHome.path(), opened);
        vsDashboard.add(withChat.chatMegabytes, dashboard.frameMegabytes);
        vsBare.add(withChat.chatMegabytes, bare.residentKilobytes / 1024);
        pssVsBare.add(withChat.chatPssMegabytes, bare.familyPssMegabytes);
    }
    BenchFigure::print("resident memory, 5,000-message chat open (vs dashboard, no chat)", vsDashboard, "MB", "-");
    BenchFigure::print("resident memory, 5,000-message chat open (vs bare Qt Quick program)", vsBare, "MB", "<= 2x");
    BenchFigure::print("PSS of all the app's processes, same (vs bare Qt Quick program)", pssVsBare, "MB", "-");
    return 0;
}
