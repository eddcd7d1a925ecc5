// The app's real window (offscreen) used as a person uses it for a while, in
// child processes of this program over a private home folder (signed in,
// core installed, gateway not running): each round opens every page and every
// settings page, goes back to the chat, switches through six chats and
// switches the language to Chinese and back. After each round the child waits
// for the window to settle and reports its resident memory and the heap in
// use. The figure is the 10th round against the 2nd (the first round pays
// for the code and the types it loads once): memory that keeps growing with
// use shows here, memory a view gives back when it goes does not.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/UseWalkBench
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
#include "Pages/DashboardTab.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Pages/SettingsPageSection.h"
#include "Localization/LanguageManager.h"
#include "Platform/HomeDirectory.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <map>
#include <mutex>
#include <unordered_set>

// Qt's object hooks (exported by Qt Core, declared in a private header):
// slot 3 is called as an object is made, slot 4 as it goes.
extern Q_CORE_EXPORT quintptr qtHookData[];

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace BenchAppSetup;

constexpr int kRounds = 10;
constexpr int kChats = 6;
constexpr int kMessagesPerChat = 120;
// USE_WALK_CHILDREN overrides it (one walk to look into).
const int kChildren = qEnvironmentVariableIntValue("USE_WALK_CHILDREN") > 0 ? qEnvironmentVariableIntValue("USE_WALK_CHILDREN") : 3;
// Each step's time on screen: pages that run a command of the core get its
// answer within it most of the time, so each round ends in the same state.
constexpr int kStepMs = 350;
constexpr int kSettleMs = 1500;
const QString kAgent = QStringLiteral("main");

double heapInUseKilobytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1024.0;
}

// ---- child ----

// With USE_WALK_OBJECTS set, the child also prints after each round how many
// objects of each class are alive, so a class that grows can be found.
namespace LiveObjects {
std::mutex guard;
std::unordered_set<QObject *> &alive()
{
    static std::unordered_set<QObject *> objects;
    return objects;
}
void added(QObject *object)
{
    std::lock_guard lock(guard);
    alive().insert(object);
}
void removed(QObject *object)
{
    std::lock_guard lock(guard);
    alive().erase(object);
}
void install()
{
    qtHookData[3] = reinterpret_cast<quintptr>(&added);
    qtHookData[4] = reinterpret_cast<quintptr>(&removed);
}
void print(int round)
{
    std::map<std::string, int> counts;
    std::vector<QObject *> objects;
    {
        std::lock_guard lock(guard);
        objects.assign(alive().cbegin(), alive().cend());
    }
    // QQmlContext's own getters can make objects, so none is called under the lock.
    for (QObject *object : objects) {
        std::string name = object->metaObject()->className();
        if (auto *context = qobject_cast<QQmlContext *>(object))
            name += " " + context->baseUrl().toString().toStdString();
        ++counts[name];
    }
    for (const auto &[name, count] : counts)
        std::fprintf(stderr, "objects %d %s %d\n", round, name.c_str(), count);
}
} // namespace LiveObjects

// The steps of one round, each run in its turn with kStepMs between them.
QList<std::function<void()>> roundSteps(const DashboardWindow &parts, LanguageManager *language,
                                        const QStringList &chats)
{
    QList<std::function<void()>> steps;
    for (DashboardTabs::DashboardTab tab : DashboardTabs::allCases()) {
        if (tab != DashboardTabs::DashboardTab::Chat)
            steps.append([dashboard = parts.dashboard, tab] { dashboard->selectTab(tab); });
    }
    steps.append([dashboard = parts.dashboard] { dashboard->selectTab(DashboardTabs::DashboardTab::Chat); });
    for (SettingsPageSection section : SettingsPageSections::allCases())
        steps.append([state = parts.windowState, section] { state->openSettingsSection(section); });
    steps.append([state = parts.windowState] { state->returnToApp(); });
    for (const QString &chat : chats)
        steps.append([sessions = parts.sessions, chat] { sessions->switchSessionGlobally(chat); });
    steps.append([=] { language->setSelectedLanguage(QStringLiteral("zh-Hans")); });
    steps.append([=] { language->setSelectedLanguage(QStringLiteral("en")); });
    return steps;
}

struct Walk
{
    QList<std::function<void()>> steps;
    QPointer<QQuickWindow> window;
    int round = 0;
    int step = 0;

    void next()
    {
        if (step == steps.size()) {
            step = 0;
            ++round;
            QTimer::singleShot(kSettleMs, [this] { report(); });
            return;
        }
        steps.at(step++)();
        if (window)
            window->update();
        QTimer::singleShot(kStepMs, [this] { next(); });
    }
    void report()
    {
        std::printf("round %d %.0f %.0f\n", round, residentKilobytes(), heapInUseKilobytes());
        std::fflush(stdout);
        if (qEnvironmentVariableIsSet("USE_WALK_OBJECTS"))
            LiveObjects::print(round);
        if (round == kRounds) {
            QCoreApplication::exit(0);
            return;
        }
        next();
    }
};

int appWindow(int argc, char **argv, const QStringList &chats)
{
    if (qEnvironmentVariableIsSet("USE_WALK_OBJECTS"))
        LiveObjects::install();
    AppLauncher::prepareProcess();
    QApplication application(argc, argv);
    AppLauncher::describe(application);
    QTimer::singleShot(15 * 60'000, &application, [] { QCoreApplication::exit(3); });
    auto walk = std::make_shared<Walk>();
    const DashboardWindow *parts = nullptr;
    LanguageManager *language = nullptr;
    AppLauncher::Hooks hooks;
    hooks.beforeWindow = [&](OrvaneInstallerApp &app, QQmlEngine &) {
        app.authManager()->setSecretStore(
            std::make_shared<FileSecretStore>(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath()));
        parts = &app.services()->dashboardWindow();
        language = app.languageManager();
    };
    hooks.windowMade = [&, walk](QQuickWindow &made) {
        walk->window = &made;
        auto started = std::make_shared<QMetaObject::Connection>();
        *started = QObject::connect(&made, &QQuickWindow::frameSwapped, &made, [&, walk, started] {
            const auto *router = walk->window->findChild<MainContentRouter *>();
            if (!router || router->viewMode() != MainContentRouter::Dashboard
                || !walk->window->findChild<QQuickItem *>(QStringLiteral("sidebar"))) {
                walk->window->update();
                return;
            }
            QObject::disconnect(*started);
            language->setSelectedLanguage(QStringLiteral("en"));
            walk->steps = roundSteps(*parts, language, chats);
            QTimer::singleShot(kSettleMs, [walk] { walk->next(); });
        });
    };
    return AppLauncher().exec(hooks);
}

// ---- parent ----

QString messageText(int chat, int i)
{
    if (i % 2 == 0)
        return QStringLiteral("Question %1 in chat %2: how do I read the build log?").arg(i).arg(chat);
    if (i % 6 == 1)
        return QStringLiteral("Run this:\n\n```bash\ngrep -n error build.log | head -%1\n```\n\nThen look at the first line.")
            .arg(i);
    if (i % 6 == 3)
        return QStringLiteral("| step | time |\n|---|---|\n| configure | %1 s |\n| build | %2 s |\n\nMostly the build.")
            .arg(i)
            .arg(i * 3);
    return QStringLiteral("Here is what I found in **step %1**:\n\n- the build pins an old compiler\n"
                          "- the notes do not mention it\n\nThe fix is small; see `build.sh`.")
        .arg(i);
}

QStringList writeChats()
{
    ChatSessionStore store;
    QStringList ids;
    for (int chat = 0; chat < kChats; ++chat) {
        ChatSession session;
        session.id = QUuid::createUuid();
        session.agentId = kAgent;
        session.title = QStringLiteral("Walk chat %1").arg(chat);
        session.createdAt = QDateTime::currentDateTimeUtc().addDays(-1).addSecs(chat * 3600);
        session.updatedAt = session.createdAt;
        for (int i = 0; i < kMessagesPerChat; ++i) {
            ChatMessage message;
            message.id = QUuid::createUuid();
            message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
            message.content = messageText(chat, i);
            message.timestamp = session.createdAt.addSecs(i);
            if (i % 2)
                message.completedAt = message.timestamp;
            session.messages.append(message);
        }
        store.saveSession(session);
        ids.append(session.id.toString(QUuid::WithoutBraces));
    }
    store.waitForPendingWrites();
    return ids;
}

struct Sample
{
    double residentKilobytes = 0;
    double heapKilobytes = 0;
};

QList<Sample> runChild(const QString &home, const QStringList &chats)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(BenchProcess::environmentFor(home));
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + chats);
    require(child.waitForFinished(20 * 60'000), "a child walk did not end");
    require(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, "a child walk failed");
    QList<Sample> samples;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.value(0) == "round")
            samples.append({fields.value(2).toDouble(), fields.value(3).toDouble()});
    }
    require(samples.size() == kRounds, "a child reported too few rounds");
    return samples;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--child") == 0) {
        QStringList chats;
        for (int i = 2; i < argc; ++i)
            chats.append(QString::fromLocal8Bit(argv[i]));
        return appWindow(argc, argv, chats);
    }

    QCoreApplication application(argc, argv);
    QTemporaryDir home;
    require(home.isValid(), "temporary home");
    HomeDirectory::setOverride(home.path());
    prepareAppHome(true);
    const QStringList chats = writeChats();
    HomeDirectory::clearOverride();

    QList<BenchFigure::Series> resident(kRounds), heap(kRounds);
    BenchFigure::Series residentGrowth, heapGrowth;
    for (int child = 0; child < kChildren; ++child) {
        const QList<Sample> samples = runChild(home.path(), chats);
        for (int round = 0; round < kRounds; ++round) {
            resident[round].add(samples.at(round).residentKilobytes / 1024);
            heap[round].add(samples.at(round).heapKilobytes / 1024);
        }
        residentGrowth.add(samples.at(kRounds - 1).residentKilobytes / 1024, samples.at(1).residentKilobytes / 1024);
        heapGrowth.add(samples.at(kRounds - 1).heapKilobytes / 1024, samples.at(1).heapKilobytes / 1024);
    }
    for (int round = 0; round < kRounds; ++round) {
        const QByteArray name = QByteArrayLiteral("resident memory after round ") + QByteArray::number(round + 1);
        BenchFigure::print(name.constData(), resident[round], "MB", "-");
    }
    for (int round = 0; round < kRounds; ++round) {
        const QByteArray name = QByteArrayLiteral("heap in use after round ") + QByteArray::number(round + 1);
        BenchFigure::print(name.constData(), heap[round], "MB", "-");
    }
    BenchFigure::print("resident memory after round 10 of pages, settings, chats and languages (vs round 2)",
                       residentGrowth, "MB", "<= 1.1x");
    BenchFigure::print("heap in use, the same (vs round 2)", heapGrowth, "MB", "-");
    return 0;
}
