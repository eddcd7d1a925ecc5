// The app started as a person starts it, in child processes of this program,
// each over a private home folder, against a minimal Qt Quick window built
// with the same Qt. The starts run interleaved, one of each kind per round,
// and each ratio is the median of the rounds' own ratios, so a machine that
// gets busier slows both sides of a pair alike:
// - spawn to the first dashboard frame (signed in, core installed, gateway
//   not running), and spawn to the first sign-in frame (signed out);
//   a dashboard frame counts once its sidebar shows the chats, a row or the
//   line that there are none: the chats are read beside the window's loading
//   and may land after its first frame, which the user would see as loading;
// - spawn to the first dashboard frame with 10,000 chats, against no chats,
//   and the resident memory each chat adds.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/StartupBench

#include "BenchAppSetup.h"

#include "App/AppLauncher.h"
#include "App/MainContentRouter.h"
#include "App/OrvaneInstallerApp.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/AuthSecretStore.h"
#include "Core/Auth/FileSecretStore.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Sessions/Services/ChatSessionDisk.h"
#include "Platform/HomeDirectory.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace BenchAppSetup;

constexpr int kRounds = 7;
constexpr int kChats = 10'000;

void reportFrame()
{
    std::printf("frame %.0f\n", residentKilobytes());
    std::fflush(stdout);
}

// ---- children ----

// A chat row or the no-chats line on screen below `item`.
bool showsChatList(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    const QString name = item->objectName();
    if (name.startsWith(QLatin1String("sessionRow_")) || name == QLatin1String("emptyListText"))
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), showsChatList);
}

// The first frame that shows the route asked for: the sign-in gate or the
// dashboard with its chats in the sidebar.
bool showsAwaitedScreen(QQuickWindow *window, bool signedIn)
{
    const auto *router = window->findChild<MainContentRouter *>();
    if (!router)
        return false;
    if (!signedIn)
        return !router->isSignedIn();
    if (router->viewMode() != MainContentRouter::Dashboard)
        return false;
    const auto *sidebar = window->findChild<QQuickItem *>(QStringLiteral("sidebar"));
    return sidebar && showsChatList(sidebar);
}

// The app's own start-up, the sign-in kept in the home's file store.
int appWindow(int argc, char **argv, bool signedIn)
{
    AppLauncher::prepareProcess();
    QApplication application(argc, argv);
    AppLauncher::describe(application);
    QTimer::singleShot(120'000, &application, [] { QCoreApplication::exit(3); });
    return AppLauncher::exec([signedIn](OrvaneInstallerApp &app, QQmlApplicationEngine &engine) {
        app.authManager()->setSecretStore(
            std::make_shared<FileSecretStore>(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath()));
        QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine, [signedIn](QObject *root) {
            auto *window = qobject_cast<QQuickWindow *>(root);
            require(window, "the main window did not load");
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, signedIn] {
                if (showsAwaitedScreen(window, signedIn)) {
                    reportFrame();
                    QCoreApplication::exit(0);
                    return;
                }
                window->update();
            });
        });
    });
}

// ---- parent ----

void prepareHome(const QString &home, bool signedIn)
{
    HomeDirectory::setOverride(home);
    prepareAppHome(signedIn);
}

// `count` short chats of the main agent, each in its file, listed in the index
// written after them, as the store leaves them.
void writeChats(int count)
{
    const auto folder = ChatSessionDisk::sessionsDirectory(HomeDirectory::orvaneDirectory(), QStringLiteral("main"));
    require(folder.has_value(), "sessions folder");
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    QList<ChatSessionMetadata> entries;
    for (int i = 0; i < count; ++i) {
        ChatSession session;
        session.id = QUuid::createUuid();
        session.agentId = QStringLiteral("main");
        session.title = QStringLiteral("Chat %1 about the build").arg(i);
        session.createdAt = start.addSecs(i * 60);
        session.updatedAt = session.createdAt.addSecs(30);
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = ChatMessage::ChatRole::user;
        message.content = QStringLiteral("Question %1: what changed in the build?").arg(i);
        message.timestamp = session.createdAt;
        session.messages.append(message);
        require(bool(ChatSessionDisk::writePrivateFile(QDir(*folder).filePath(ChatSessionDisk::sessionFileName(session.id)),
                                                       QJsonDocument(session.toJson()).toJson())),
                "chat file");
        entries.append(ChatSessionMetadata::from(session));
    }
    require(bool(ChatSessionDisk::writePrivateFile(QDir(*folder).filePath(ChatSessionDisk::indexFileName),
                                                   ChatSessionDisk::encodeEntries(entries))),
            "index file");
}

struct Start
{
    double ms = 0;
    double residentKilobytes = 0;
};

QProcessEnvironment environmentFor(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    return environment;
}

Start runChild(const QString &home, const QString &kind)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(environmentFor(home));
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kind});
    Start start;
    QByteArray output;
    while (start.ms == 0 && (child.waitForReadyRead(120'000) || child.state() == QProcess::Running)) {
        output += child.readAllStandardOutput();
        if (output.contains("frame "))
            start.ms = double(clock.nsecsElapsed()) / 1e6;
        if (child.state() != QProcess::Running)
            break;
    }
    child.waitForFinished(120'000);
    output += child.readAllStandardOutput();
    require(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, "a child start failed");
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("frame "))
            start.residentKilobytes = line.mid(6).toDouble();
    }
    require(start.residentKilobytes > 0, "a child showed no frame");
    return start;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series
{
    std::vector<double> ms;
    std::vector<double> kilobytes;
    void add(const Start &start)
    {
        ms.push_back(start.ms);
        kilobytes.push_back(start.residentKilobytes);
    }
};

std::vector<double> ratios(const std::vector<double> &values, const std::vector<double> &baselines)
{
    std::vector<double> result;
    for (size_t i = 0; i < values.size(); ++i)
        result.push_back(values[i] / baselines[i]);
    return result;
}

void printPaired(const char *name, const Series &value, const Series &baseline, const char *target)
{
    std::printf("figure\t%s\t%.1f ms\t%.1f ms\t%.2fx\t%s\n", name, median(value.ms), median(baseline.ms),
                median(ratios(value.ms, baseline.ms)), target);
    std::fflush(stdout);
}

int parent(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir signedInHome, signedOutHome, crowdedHome;
    require(signedInHome.isValid() && signedOutHome.isValid() && crowdedHome.isValid(), "temporary homes");
    prepareHome(signedOutHome.path(), false);
    prepareHome(crowdedHome.path(), true);
    writeChats(kChats);
    prepareHome(signedInHome.path(), true);
    HomeDirectory::clearOverride();

    const QString minimal = QStringLiteral("minimal");
    const QString signedIn = QStringLiteral("signed-in");
    const QString signedOut = QStringLiteral("signed-out");
    // One untimed start of each first: the first launch of a home zooms the
    // window and writes settings, and every timed start finds the files cached.
    runChild(signedInHome.path(), minimal);
    runChild(signedInHome.path(), signedIn);
    runChild(signedOutHome.path(), signedOut);
    runChild(crowdedHome.path(), signedIn);

    Series bare, dashboard, signIn, crowded;
    for (int round = 0; round < kRounds; ++round) {
        bare.add(runChild(signedInHome.path(), minimal));
        dashboard.add(runChild(signedInHome.path(), signedIn));
        signIn.add(runChild(signedOutHome.path(), signedOut));
        crowded.add(runChild(crowdedHome.path(), signedIn));
    }
    printPaired("start to first dashboard frame (vs minimal Qt Quick window)", dashboard, bare, "<= 2x");
    printPaired("start to first sign-in frame (vs minimal Qt Quick window)", signIn, bare, "<= 1.5x");
    printPaired("first dashboard frame with 10,000 chats (vs no chats)", crowded, dashboard, "<= 1.2x");
    const double growth = (median(crowded.kilobytes) - median(dashboard.kilobytes)) / kChats;
    std::printf("figure\tresident memory per chat in the sidebar (10,000 chats vs none)\t%.2f KB\t-\t-\t<= 20 KB\n", growth);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0) {
        if (qstrcmp(argv[2], "minimal") == 0)
            return minimalWindow(argc, argv, reportFrame);
        return appWindow(argc, argv, qstrcmp(argv[2], "signed-in") == 0);
    }
    return parent(argc, argv);
}
