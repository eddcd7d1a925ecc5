// Opening each page of the real window (offscreen), in a child process of this
// program over a private home folder (signed in, core installed, gateway not
// running), timed by the child's clock from the tab's selection to the frames
// the window draws: the first frame with the page's view in it, and the page
// settled (its last frame before the window asks for none for 400 ms, at most
// 3 s). Each round opens every page from the chat; the first round is shown
// apart (the page's files compiled), the figures are the medians of the later
// rounds. Only the chat and the pages with a view of their own are opened (the
// settings shell is the walk bench's). Also the heap in use back on the chat after the first round and
// after the last: what the pages left keep. A page that waits for the core's
// commands (its command-line program, a child process) is also timed from the
// end of the last of them: the page's own work beyond the data it waits for.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/PageOpenBench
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
#include "Features/Dashboard/DashboardPageViews.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Localization/LanguageManager.h"
#include "Platform/HomeDirectory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace BenchAppSetup;
using DashboardTabs::DashboardTab;

constexpr int kRounds = 6;
constexpr qint64 kQuietMs = 400;
constexpr qint64 kSettleCapMs = 3000;

double heapInUseKilobytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1024.0;
}

QList<DashboardTab> pagesToOpen()
{
    QList<DashboardTab> tabs;
    // PAGE_OPEN_ONLY=<raw value> opens that page alone and prints each open's
// times and frames drawn, and what changed while it settled.
    const QString only = qEnvironmentVariable("PAGE_OPEN_ONLY");
    for (DashboardTab tab : DashboardTabs::allCases()) {
        if (!DashboardPageViews::viewFile(tab).isEmpty() && (only.isEmpty() || DashboardTabs::rawValue(tab) == only))
            tabs.append(tab);
    }
    return tabs;
}

// ---- child ----

// Whether the window's page area holds the loaded view of `tab`.
bool showsPage(QQuickItem *root, int tab)
{
    if (root->objectName() == QLatin1String("dashboardPageHost") && root->property("tab").toInt() == tab
        && root->property("item").value<QObject *>())
        return true;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (showsPage(child, tab))
            return true;
    }
    return false;
}

// With PAGE_OPEN_ONLY set: the items whose geometry or opacity changed since
// the last call, so what keeps a page drawing can be found. The page area's
// items are reached through their visual parents (a view's delegates have no
// object parent).
void printChangedItems(QQuickItem *root)
{
    static QHash<QQuickItem *, QString> before;
    QHash<QQuickItem *, QString> now;
    QList<QQuickItem *> items{root};
    for (qsizetype i = 0; i < items.size(); ++i)
        items.append(items.at(i)->childItems());
    for (QQuickItem *item : items) {
        now.insert(item, QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(item->x())
                             .arg(item->y())
                             .arg(item->width())
                             .arg(item->height())
                             .arg(item->opacity()));
    }
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!before.contains(it.key()) || before.value(it.key()) == it.value())
            continue;
        const QQmlContext *context = qmlContext(it.key());
        std::fprintf(stderr, "changed %s %s %s: %s -> %s\n", it.key()->metaObject()->className(),
                     qPrintable(it.key()->objectName()), qPrintable(context ? context->baseUrl().toString() : QString()),
                     qPrintable(before.value(it.key())), qPrintable(it.value()));
    }
    before = now;
}

// Whether a command of the core (its command-line program, run by a shell
// the window started) is running; with PAGE_OPEN_ONLY set, prints them. The
// service status probe and other helpers are not a page's data.
bool runsCoreCommand()
{
    bool found = false;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        const QByteArray pids = children.readAll().trimmed();
        for (const QByteArray &pid : pids.split(' ')) {
            QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(pid)));
            if (pid.isEmpty() || !commandLine.open(QIODevice::ReadOnly))
                continue;
            const QByteArray command = commandLine.readAll().replace('\0', ' ');
            if (!command.contains("orvane.mjs"))
                continue;
            found = true;
            if (qEnvironmentVariableIsSet("PAGE_OPEN_ONLY"))
                std::fprintf(stderr, "child %s\n", command.constData());
        }
    }
    return found;
}

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Opening
{
    QPointer<QQuickWindow> window;
    DashboardViewModel *dashboard = nullptr;
    QQmlEngine *engine = nullptr;
    QList<DashboardTab> tabs;
    int round = 0;
    int index = 0;
    QElapsedTimer clock;
    // Written on the render thread, read on the main thread.
    std::atomic<int> watchedTab{-1};
    std::atomic<bool> pageInFrame{false};
    std::atomic<qint64> firstFrameNs{-1};
    std::atomic<qint64> lastFrameNs{-1};
    std::atomic<int> frames{0};
    // With PAGE_OPEN_ONLY set: when each frame of an open was swapped.
    std::mutex frameTimesLock;
    std::vector<double> frameTimesMs;
    // The steady clock when the page's tab was picked, and the last time a
    // command of the core was seen running since (both nanoseconds).
    std::atomic<qint64> openedAtNs{0};
    std::atomic<qint64> lastChildNs{-1};
    std::atomic<bool> ended{false};
    std::thread childWatch;
    QTimer quiet;

    ~Opening()
    {
        ended = true;
        if (childWatch.joinable())
            childWatch.join();
    }
    void watchChildren()
    {
        childWatch = std::thread([this] {
            while (!ended) {
                if (watchedTab >= 0 && runsCoreCommand())
                    lastChildNs = steadyNs() - openedAtNs;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

    void start()
    {
        quiet.setSingleShot(true);
        QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [this] {
            if (watchedTab >= 0 && firstFrameNs < 0)
                pageInFrame = showsPage(window->contentItem(), watchedTab);
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            if (watchedTab < 0)
                return;
            const qint64 now = clock.nsecsElapsed();
            lastFrameNs = now;
            if (qEnvironmentVariableIsSet("PAGE_OPEN_ONLY")) {
                const std::lock_guard lock(frameTimesLock);
                frameTimesMs.push_back(double(now) / 1e6);
            }
            ++frames;
            if (pageInFrame && firstFrameNs < 0)
                firstFrameNs = now;
        }, Qt::DirectConnection);
        watchChildren();
        openNext();
    }
    void openNext()
    {
        if (index == tabs.size()) {
            index = 0;
            ++round;
            std::printf("heap round %d %.0f\n", round, heapInUseKilobytes());
            std::fflush(stdout);
            // PAGE_OPEN_HEAP_TRIM=gc also prints the heap after the script
            // garbage is collected, =all after unused compiled components go too.
            if (qEnvironmentVariableIsSet("PAGE_OPEN_HEAP_TRIM")) {
                engine->collectGarbage();
                if (qEnvironmentVariable("PAGE_OPEN_HEAP_TRIM") == QLatin1String("all"))
                    engine->trimComponentCache();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                std::fprintf(stderr, "heap trimmed %d %.0f\n", round, heapInUseKilobytes());
            }
            if (round == kRounds) {
                QCoreApplication::exit(0);
                return;
            }
        }
        const DashboardTab tab = tabs.at(index);
        pageInFrame = false;
        firstFrameNs = -1;
        lastFrameNs = -1;
        lastChildNs = -1;
        frames = 0;
        clock.start();
        openedAtNs = steadyNs();
        watchedTab = int(tab);
        dashboard->selectTab(tab);
        waitForQuiet();
    }
    // Polls until the window has drawn its page and then nothing for kQuietMs.
    void waitForQuiet()
    {
        QTimer::singleShot(50, [this] {
            if (qEnvironmentVariableIsSet("PAGE_OPEN_ONLY") && clock.elapsed() > 400)
                printChangedItems(window->contentItem());
            const qint64 nowMs = clock.elapsed();
            const qint64 lastMs = lastFrameNs / 1'000'000;
            const bool quietNow = firstFrameNs >= 0 && nowMs - lastMs >= kQuietMs;
            if (!quietNow && nowMs < kSettleCapMs) {
                waitForQuiet();
                return;
            }
            finishOne();
        });
    }
    void finishOne()
    {
        const DashboardTab tab = tabs.at(index);
        watchedTab = -1;
        std::printf("open %d %s %.1f %.1f %d %.1f\n", round, qPrintable(DashboardTabs::rawValue(tab)),
                    double(firstFrameNs) / 1e6, double(lastFrameNs) / 1e6, int(frames), double(lastChildNs) / 1e6);
        std::fflush(stdout);
        if (qEnvironmentVariableIsSet("PAGE_OPEN_ONLY")) {
            const std::lock_guard lock(frameTimesLock);
            QStringList times;
            for (double ms : frameTimesMs)
                times.append(QString::number(ms, 'f', 0));
            std::fprintf(stderr, "frames at %s ms\n", qPrintable(times.join(QLatin1Char(' '))));
            frameTimesMs.clear();
        }
        ++index;
        // Back to the chat, settled, before the next page.
        dashboard->selectTab(DashboardTab::Chat);
        QTimer::singleShot(600, [this] { openNext(); });
    }
};

int appWindow(int argc, char **argv)
{
    AppLauncher::prepareProcess();
    QApplication application(argc, argv);
    // A focused search field's blinking cursor draws a frame every 0.5 s, which
    // would pass for a page still settling.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    AppLauncher::describe(application);
    QTimer::singleShot(10 * 60'000, &application, [] { QCoreApplication::exit(3); });
    auto opening = std::make_shared<Opening>();
    opening->tabs = pagesToOpen();
    if (opening->tabs.isEmpty()) {
        std::fprintf(stderr, "PAGE_OPEN_ONLY names no page with a view\n");
        return 2;
    }
    AppLauncher::Hooks hooks;
    hooks.beforeWindow = [opening](OrvaneInstallerApp &app, QQmlEngine &engine) {
        opening->engine = &engine;
        app.authManager()->setSecretStore(
            std::make_shared<FileSecretStore>(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath()));
        opening->dashboard = app.services()->dashboardViewModel();
        app.languageManager()->setSelectedLanguage(QStringLiteral("en"));
    };
    hooks.windowMade = [opening](QQuickWindow &made) {
        opening->window = &made;
        auto started = std::make_shared<QMetaObject::Connection>();
        *started = QObject::connect(&made, &QQuickWindow::frameSwapped, &made, [opening, started] {
            const auto *router = opening->window->findChild<MainContentRouter *>();
            if (!router || router->viewMode() != MainContentRouter::Dashboard
                || !opening->window->findChild<QQuickItem *>(QStringLiteral("sidebar"))) {
                opening->window->update();
                return;
            }
            QObject::disconnect(*started);
            QTimer::singleShot(1500, [opening] { opening->start(); });
        });
    };
    return AppLauncher().exec(hooks);
}

// ---- parent ----

struct Figures
{
    std::map<QString, BenchFigure::Series> firstOpenFirst, firstOpenSettled, first, settled, settledBeyondData;
    std::map<QString, int> opensWaitingForData;
    BenchFigure::Series heapAfterRounds, heapAfterWarmRounds;
};

void readChild(const QByteArray &output, Figures &figures)
{
    double heapAfterFirst = 0, heapAfterSecond = 0, heapAfterLast = 0;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.value(0) == "open") {
            const QString page = QString::fromLatin1(fields.value(2));
            const bool firstRound = fields.value(1).toInt() == 0;
            (firstRound ? figures.firstOpenFirst : figures.first)[page].add(fields.value(3).toDouble(), 100);
            (firstRound ? figures.firstOpenSettled : figures.settled)[page].add(fields.value(4).toDouble(), 200);
            const double dataEnd = std::max(0.0, fields.value(6).toDouble());
            if (!firstRound) {
                figures.settledBeyondData[page].add(std::max(0.1, fields.value(4).toDouble() - dataEnd), 200);
                figures.opensWaitingForData[page] += dataEnd > 0 ? 1 : 0;
            }
        } else if (fields.value(0) == "heap" && fields.value(1) == "round") {
            if (fields.value(2).toInt() == 1)
                heapAfterFirst = fields.value(3).toDouble();
            if (fields.value(2).toInt() == 2)
                heapAfterSecond = fields.value(3).toDouble();
            if (fields.value(2).toInt() == kRounds)
                heapAfterLast = fields.value(3).toDouble();
        }
    }
    require(heapAfterFirst > 0 && heapAfterLast > 0, "a child reported no heap");
    figures.heapAfterRounds.add(heapAfterLast / 1024, heapAfterFirst / 1024);
    figures.heapAfterWarmRounds.add(heapAfterLast / 1024, heapAfterSecond / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "--child") == 0)
        return appWindow(argc, argv);

    QCoreApplication application(argc, argv);
    QTemporaryDir home;
    require(home.isValid(), "temporary home");
    HomeDirectory::setOverride(home.path());
    prepareAppHome(true);
    HomeDirectory::clearOverride();

    Figures figures;
    for (int child = 0; child < 2; ++child) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setProcessEnvironment(BenchProcess::environmentFor(home.path()));
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        require(process.waitForFinished(12 * 60'000), "a child did not end");
        require(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, "a child failed");
        const QByteArray output = process.readAllStandardOutput();
        if (qEnvironmentVariableIsSet("PAGE_OPEN_ONLY"))
            std::fprintf(stderr, "%s", output.constData());
        readChild(output, figures);
    }
    for (const auto &[page, series] : figures.first) {
        const QByteArray name = page.toUtf8();
        BenchFigure::print(("first frame of " + name + " after its tab is picked (vs 100 ms)").constData(), series,
                           "<= 1x");
        BenchFigure::print(("last frame of " + name + " settling, data it waits for included (vs 200 ms)").constData(),
                           figures.settled.at(page), "<= 1x");
        if (figures.opensWaitingForData[page] > 0) {
            BenchFigure::print(("last frame of " + name + " settling, after the core's commands it waits for ("
                                + QByteArray::number(figures.opensWaitingForData[page]) + " opens of "
                                + QByteArray::number(int(series.values.size())) + " ran one; vs 200 ms)")
                                   .constData(),
                               figures.settledBeyondData.at(page), "<= 1x");
        }
        BenchFigure::print((name + ", first open of the run: first frame (vs 100 ms)").constData(), figures.firstOpenFirst.at(page),
                           "-");
        BenchFigure::print((name + ", first open of the run: settled (vs 200 ms)").constData(), figures.firstOpenSettled.at(page),
                           "-");
    }
    BenchFigure::print("heap in use back on the chat after six rounds of every page (vs after one)",
                       figures.heapAfterRounds, "MB", "<= 1.05x");
    // The second visit runs code of the pages' compiled files the first did
    // not (their data had not come yet); what that fills in stays with them
    // until the window drops the compiled files of the pages left.
    BenchFigure::print("the same, vs after two rounds", figures.heapAfterWarmRounds, "MB", "-");
    return 0;
}
