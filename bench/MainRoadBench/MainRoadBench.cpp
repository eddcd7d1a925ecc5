// The app as a person starts it, in child processes of this program over a
// private home folder (signed in, core installed, gateway not running):
// - start to the first frame of the dashboard, against the same for a
//   minimal Qt Quick window built with the same Qt (medians of 5 starts);
// - resident memory with a 5,000-message chat open, against the dashboard
//   with no chat open and against the minimal window, and the same as PSS
//   summed over the app's processes (the web engine's helpers included).
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/MainRoadBench
#include "BenchAppSetup.h"
#include "BenchFigure.h"

#include "App/AppDelegate.h"
#include "App/AppServices.h"
#include "App/MainContentRouter.h"
#include "App/OrvaneInstallerApp.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/AuthSecretStore.h"
#include "Core/Auth/FileSecretStore.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Localization/LanguageManager.h"
#include "Platform/HomeDirectory.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace BenchAppSetup;

constexpr int kMessages = 5000;
constexpr int kStarts = 5;
const QString kAgent = QStringLiteral("main");

double residentMegabytes()
{
    return residentKilobytes() / 1024.0;
}

// Proportional set size of one process (shared pages split among their users).
double pssMegabytes(const QString &pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// This process and every process below it (the web engine's helpers).
double familyPssMegabytes()
{
    QHash<QString, QString> parents;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The parent's pid is the second field after the parenthesised command name.
        parents.insert(pid, QString::fromLatin1(text.mid(text.lastIndexOf(')') + 2).split(' ').value(1)));
    }
    QStringList family{QString::number(QCoreApplication::applicationPid())};
    for (qsizetype i = 0; i < family.size(); ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == family.at(i))
                family.append(it.key());
        }
    }
    double total = 0;
    for (const QString &pid : family)
        total += pssMegabytes(pid);
    return total;
}

void report(const char *what)
{
    std::printf("%s %.1f %.1f\n", what, residentMegabytes(), familyPssMegabytes());
    std::fflush(stdout);
}

// ---- children ----

// As main() starts the app, with the sign-in kept in the private home's file store.
int appWindow(int argc, char **argv, const QString &chatToOpen)
{
    MarkdownPageScheme::registerScheme();
    QtWebEngineQuick::initialize();
    QApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    LanguageManager::shared()->applyTranslator();
    OrvaneInstallerApp app;
    app.authManager()->setSecretStore(
        std::make_shared<FileSecretStore>(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath()));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&app)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/App/Main.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    require(window, "the main window did not load");
    app.appDelegate()->applicationDidFinishLaunching();

    DashboardViewModel *dashboard = app.services()->dashboardViewModel();
    enum class Stage { Starting, DashboardShown, ChatOpening, Done } stage = Stage::Starting;
    QObject::connect(window, &QQuickWindow::frameSwapped, &application, [&] {
        MainContentRouter *router = window->findChild<MainContentRouter *>();
        switch (stage) {
        case Stage::Starting:
            // The frame after the route changed is the first one with the dashboard in it.
            if (router && router->viewMode() == MainContentRouter::Dashboard
                && window->findChild<QQuickItem *>(QStringLiteral("sidebar"))) {
                report("frame");
                if (chatToOpen.isEmpty()) {
                    stage = Stage::Done;
                    QCoreApplication::exit(0);
                    return;
                }
                stage = Stage::ChatOpening;
                dashboard->switchSessionGlobally(chatToOpen);
            }
            break;
        case Stage::ChatOpening:
            if (dashboard->chatState()->messages(kAgent).size() >= kMessages) {
                stage = Stage::Done;
                report("chat");
                QCoreApplication::exit(0);
            }
            break;
        default:
            break;
        }
        window->update();
    });
    QTimer::singleShot(60'000, &application, [] { QCoreApplication::exit(3); });
    return QApplication::exec();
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
    double startMs = 0;
    double frameMegabytes = 0;
    double chatMegabytes = 0;
    double framePssMegabytes = 0;
    double chatPssMegabytes = 0;
};

ChildRun runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ChildRun run;
    QByteArray output;
    while (child.waitForReadyRead(60'000) || child.state() == QProcess::Running) {
        output += child.readAllStandardOutput();
        if (run.startMs == 0 && output.contains("frame "))
            run.startMs = double(clock.nsecsElapsed()) / 1e6;
        if (child.state() != QProcess::Running)
            break;
    }
    child.waitForFinished(60'000);
    output += child.readAllStandardOutput();
    require(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, "a child start failed");
    for (const QByteArray &line : output.split('\n')) {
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

double medianStartMs(const QStringList &arguments)
{
    std::vector<double> times;
    for (int i = 0; i < kStarts; ++i)
        times.push_back(runChild(arguments).startMs);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int parent(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir home;
    require(home.isValid(), "temporary home");
    HomeDirectory::setOverride(home.path());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    prepareAppHome(true);

    // One untimed start of each first, so every timed one finds the files in the page cache.
    const ChildRun bare = runChild({QStringLiteral("--child"), QStringLiteral("minimal")});
    const ChildRun empty = runChild({QStringLiteral("--child"), QStringLiteral("app")});
    const double minimal = medianStartMs({QStringLiteral("--child"), QStringLiteral("minimal")});
    BenchFigure::print("start to first dashboard frame (vs minimal Qt Quick window)",
                       medianStartMs({QStringLiteral("--child"), QStringLiteral("app")}), minimal, "-");

    // The only chat is the most recent one, so the dashboard opens with it.
    const QString chat = writeLongChat();
    const ChildRun opened = runChild({QStringLiteral("--child"), QStringLiteral("app"), chat});
    std::printf("figure\tresident memory, 5,000-message chat open (vs dashboard, no chat)\t%.1f MB\t%.1f MB\t%.2fx\t-\n",
                opened.chatMegabytes, empty.frameMegabytes, opened.chatMegabytes / empty.frameMegabytes);
    std::printf("figure\tresident memory, 5,000-message chat open (vs minimal Qt Quick window)\t%.1f MB\t%.1f MB\t%.2fx\t<= 2x\n",
                opened.chatMegabytes, bare.frameMegabytes, opened.chatMegabytes / bare.frameMegabytes);
    std::printf("figure\tPSS of all the app's processes, same (vs minimal Qt Quick window)\t%.1f MB\t%.1f MB\t%.2fx\t-\n",
                opened.chatPssMegabytes, bare.framePssMegabytes, opened.chatPssMegabytes / bare.framePssMegabytes);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0) {
        if (qstrcmp(argv[2], "minimal") == 0)
            return minimalWindow(argc, argv, [] { report("frame"); });
        return appWindow(argc, argv, argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    }
    return parent(argc, argv);
}
