/*
 * Brings the app to the status page, the logs page or the wizard's last step, with fixed data in
 * place of a live gateway. The scenes drive the app's own services: OrvaneService gets replacement
 * probes and a replacement shell, and its own checkStatus() then derives the state on show.
 * Sessions, budget and log lines come from fixtures whose figures agree with one another. Order
 * matters: the core is installed before the service is set up, and the session and budget fixtures
 * go in after the page has finished its own loads. QPointers guard the dashboard, the service and
 * the wizard across a co_await.
 */
#include "ScreenshotStatusScenes.h"

#include "ScreenshotSceneRegistry.h"
#include "App/AppServices.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Command/ShellResult.h"
#include "Core/Install/SystemEnvironment.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Installation/InstallationState.h"
#include "Features/Installation/InstallationViewModel.h"
#include "Features/Status/ViewModels/LogsPageViewModel.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Features/Status/Services/SessionsSummaryLoader.h"
#include "Features/Budget/Services/BudgetMonitor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>

#include <memory>

#include <unistd.h>

namespace ScreenshotStatusScenes {
namespace {

using Result = ScreenshotStage::Result;

// A negative minutesAgo leaves lastActiveAt untouched. Other values count back from a fixed 18:30
// on 12 December 2026 instead of the current time, so the timestamp is the same in each run: 95
// gives 16:55, and 1440 gives 18:30 the day before. The id is a fresh random UUID on each call, so
// nothing can rely on it between runs.
AgentSessionInfo fixtureAgent(const QString &agentId, const QString &model, qint64 tokens, int minutesAgo)
{
    AgentSessionInfo info;
    info.id = QUuid::createUuid();
    info.agentId = agentId;
    info.model = model;
    info.totalTokens = tokens;
    info.sessionCount = 2;
    if (minutesAgo >= 0)
        info.lastActiveAt = QDateTime(QDate(2026, 12, 12), QTime(18, 30)).addSecs(-60 * minutesAgo);
    return info;
}

// The tokens are summed from the rows, but totalSessions is written by hand: four agents with two
// sessions each make 8. The sum is 184320 + 96750 + 40210 + 1200 = 322480, the figure
// fixtureBudget() uses, so a change to a row has to be carried over there. The rows also cover
// awkward cases: a very long agent id, an empty model and no last activity.
SessionsSummary fixtureSummary()
{
    SessionsSummary summary;
    summary.agents = {fixtureAgent(QStringLiteral("main"), QStringLiteral("quorvex/qwen3.6-plus"), 184320, 3),
                      fixtureAgent(QStringLiteral("writer"), QStringLiteral("deepseek-v4-pro"), 96750, 95),
                      fixtureAgent(QStringLiteral("researcher-with-a-rather-long-agent-identifier"),
                                   QStringLiteral("openrouter/anthropic/claude-sonnet-4.5"), 40210, 1440),
                      fixtureAgent(QStringLiteral("commander"), QString(), 1200, -1)};
    for (const AgentSessionInfo &agent : summary.agents)
        summary.totalTokens += agent.totalTokens;
    summary.totalSessions = 8;
    return summary;
}

// The statuses are set directly, not computed here, so they have to be kept in line with the
// figures by hand: 322480 of 400000 tokens is 0.8062, and 4.126 of 5 in cost is 0.8252.
// tokenPercent is a fraction of 1, not a number up to 100.
BudgetSnapshot fixtureBudget()
{
    BudgetSnapshot budget;
    budget.scope = BudgetScope::Global;
    budget.tokensUsed = 322480;
    budget.tokenLimit = 400000;
    budget.tokenPercent = 322480.0 / 400000.0;
    budget.estimatedCost = 4.126;
    budget.costLimit = 5;
    budget.tokenStatus = BudgetStatus::Warn;
    budget.costStatus = BudgetStatus::Warn;
    budget.overallStatus = BudgetStatus::Warn;
    return budget;
}

// Replaces the file at the service's own gateway log path. The folder is made first because
// QFile::open() does not create missing directories. A file that cannot be opened is not reported
// from here; reach() relies on its wait for the loaded lines instead.
void writeFixtureLog()
{
    const QString path = OrvaneService::gatewayLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QStringList lines{
        QStringLiteral("2026-12-12T18:20:01.114Z [gateway] INFO listening on ws://127.0.0.1:18789"),
        QStringLiteral("2026-12-12T18:20:01.120Z [gateway] info device identity loaded"),
        QStringLiteral("2026-12-12T18:21:44.502Z [chat] run 3f9a started for agent:main"),
        QStringLiteral("2026-12-12T18:21:47.010Z [chat] WARN model answered slowly (2.5 s)"),
        QStringLiteral("2026-12-12T18:22:05.871Z [channels] error dingtalk: token rejected (401)"),
        QStringLiteral("2026-12-12T18:22:06.002Z [channels] retrying in 30 s"),
        QStringLiteral("2026-12-12T18:25:13.333Z [cron] job daily-summary scheduled for 2026-12-13 08:00"),
        QStringLiteral("2026-12-12T18:28:40.900Z [gateway] INFO heartbeat ok, 2 clients"),
    };
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// What the service's own checks read while the gateway runs: the launch
// agent's process, a listener on the port and the core's version.
QCoro::Task<ShellResult> runningGatewayShell(const QString &line, double)
{
    // Commands are recognised by a fragment of the command line, tested in this order. PID 4242 is
    // also the one ourGateway() reports, so both lookups describe one process. A command that
    // matches none of the three gets empty output and 1 where the answered ones have 0.
    if (line.contains(QLatin1String("launchctl list")))
        co_return ShellResult{QStringLiteral("{\n\t\"PID\" = 4242;\n};"), 0, false};
    if (line.contains(QLatin1String("lsof -i")))
        co_return ShellResult{QStringLiteral("1"), 0, false};
    if (line.contains(QLatin1String("--version")))
        co_return ShellResult{QStringLiteral("2026.12.1"), 0, false};
    co_return ShellResult{QString(), 1, false};
}

QCoro::Task<bool> gatewayAnswers(int)
{
    co_return true;
}

// Running since 27 h 5 min; ScreenshotStage::reset() gives the service its
// real shell, probe and clock back.
QCoro::Task<bool> portListens(int)
{
    co_return true;
}

// This home's gateway holds the port.
QCoro::Task<std::optional<PortHolder>> ourGateway(int)
{
    // The holder has this process's effective user id and a HOME entry equal to the app's home,
    // where showForeignGateway() gives user 1001 and leaves the process details empty. The entry
    // ends in a NUL, as variables do in a process's environment block.
    co_return PortHolder{::geteuid(), QStringLiteral("me"), qint64(4242),
                         "HOME=" + HomeDirectory::path().toLocal8Bit() + '\0'};
}

// The replacements go in before the first check, so that the check already sees the fixture
// gateway. The uptime takes two checks: the first runs on the service's unchanged clock, the
// second on one set 27 * 3600 + 5 * 60 = 97500 seconds later. The service is tested after each of
// these awaits because it can be destroyed while the coroutine is suspended.
QCoro::Task<> showRunningGateway(QPointer<OrvaneService> service)
{
    service->setPortProbe(portListens);
    service->setShellRunner(runningGatewayShell);
    service->setGatewayProbe(gatewayAnswers);
    service->setPortHolderLookup(ourGateway);
    co_await service->checkStatus();
    if (!service)
        co_return;
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    // Captures startedAt by value and returns the same instant on each call, so the uptime stands
    // still however long the page takes to draw.
    service->setClock([startedAt] { return startedAt.addSecs(27 * 3600 + 5 * 60); });
    co_await service->checkStatus();
    if (!service)
        co_return;
    co_await service->fetchVersion();
}

// Something that answers like a gateway holds the port and runs as another
// user: it is never asked to take the app's token.
QCoro::Task<> showForeignGateway(QPointer<OrvaneService> service)
{
    // The token the app wrote, which never goes to the foreign gateway.
    const QString configPath = HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json"));
    // Reads the present config and replaces just gateway.auth in it, so the other settings in the
    // file, and the other keys under gateway, are written back as they were.
    QJsonObject config = AtomicJsonFile::read(configPath).object();
    QJsonObject gateway = config.value(QStringLiteral("gateway")).toObject();
    gateway.insert(QStringLiteral("auth"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("token")},
                                                       {QStringLiteral("token"), QStringLiteral("qvx-gateway-7f3a9c2e")}});
    config.insert(QStringLiteral("gateway"), gateway);
    (void)AtomicJsonFile::write(configPath, config);
    // Port, shell and gateway probe answer exactly as for the running gateway; the difference
    // between the two states rests on the token check and the port holder set below.
    service->setPortProbe(portListens);
    service->setShellRunner(runningGatewayShell);
    service->setGatewayProbe(gatewayAnswers);
    // Gives a definite false for whatever token is passed, which is distinct from the empty
    // optional the type also allows.
    service->setTokenCheck([](int, QString) -> QCoro::Task<std::optional<bool>> { co_return false; });
    service->setPortHolderLookup([](int) -> QCoro::Task<std::optional<PortHolder>> {
        co_return PortHolder{1001, QStringLiteral("morgan"), std::nullopt};
    });
    co_await service->checkStatus();
}

} // namespace

// Installs the core, signs in, then branches on the scene; a failed step ends the scene with its
// own error. The logs branch returns before the service is given any replacement, while the other
// two share the set-up of the gateway and part again once the status tab is selected.
QCoro::Task<Result> reach(ScreenshotStage &stage, Scene scene)
{
    const Result installed = stage.installCore();
    if (!installed)
        co_return installed;
    auto showing = stage.signInToDashboard();
    const Result shown = co_await std::move(showing);
    if (!shown)
        co_return shown;

    QPointer<DashboardViewModel> dashboard = stage.app()->services()->dashboardViewModel();
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    QQuickWindow *window = stage.window();
    if (scene == Scene::Logs) {
        // Written before the tab is selected, so that the page's load finds the lines.
        writeFixtureLog();
        dashboard->selectTab(DashboardTab::Logs);
        QPointer<LogsPageViewModel> logs = stage.app()->services()->dashboardPages()->logsPage();
        // More than three lines means at least four, which the eight-line fixture meets and an
        // empty log does not. The tab view must be on show as well, since the lines can be loaded
        // before it is.
        auto loading = stage.waitUntil(
            [logs, window] {
                return logs && logs->gatewayLogs().size() > 3
                    && ScreenshotStage::isShown(ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("logsTabView")));
            },
            QStringLiteral("the logs page with the gateway log lines"));
        co_return co_await std::move(loading);
    }

    // The gateway as it looks while it runs, told by the service itself, so the
    // page and the sidebar show the one state.
    StatusPageViewModel *page = stage.app()->services()->dashboardPages()->statusPage();
    QPointer<OrvaneService> service = parts.service;
    auto running = scene == Scene::ForeignGateway ? showForeignGateway(service) : showRunningGateway(service);
    co_await std::move(running);
    if (!dashboard || !service)
        co_return std::unexpected(QStringLiteral("the app went away while its gateway was set up"));
    // The fixture goes in once the page's own load of the sessions has ended,
    // so that load cannot replace it.
    StatusSummaryViewModel *summary = stage.app()->services()->dashboardWindow().sessionsSummary->summary();
    // Turns true when a load ends and stays true: a change to loading leaves it false, the change
    // back sets it, and a later reload does not clear it. The connection has to be made before the
    // tab is selected, or a quick load could end unseen. The flag is shared because the connection
    // can outlive this coroutine's frame.
    auto sessionsLoaded = std::make_shared<bool>(false);
    QObject::connect(summary, &StatusSummaryViewModel::isLoadingSessionsSummaryChanged, summary,
                     [summary, sessionsLoaded] { *sessionsLoaded = *sessionsLoaded || !summary->isLoadingSessionsSummary(); });
    dashboard->selectTab(DashboardTab::Status);
    // Without a gateway of its own the page shows no cards to load.
    if (scene == Scene::ForeignGateway)
        co_return co_await stage.waitForItem(QStringLiteral("foreignGatewayText"));
    // Waits for the page, its token card, one finished sessions load and an idle budget monitor
    // together; the fixtures set below could otherwise be overwritten by a load still under way.
    auto loading = stage.waitUntil(
        [dashboard, window, sessionsLoaded, budgets = parts.budgets] {
            return dashboard && ScreenshotStage::isShown(ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("statusTabView")))
                && ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("tokenUsageCard"))
                && *sessionsLoaded && !budgets->isLoading();
        },
        QStringLiteral("the status page's loads"));
    const Result loaded = co_await std::move(loading);
    if (!loaded || !dashboard)
        co_return loaded;
    summary->setSessionsSummary(fixtureSummary());
    page->setBudgetSnapshots({fixtureBudget()});
    // The fixture rows appear some time after the summary is set, so the scene ends once the agent
    // count is visible and not right after the assignment.
    auto drawn = stage.waitUntil(
        [window] {
            QQuickItem *count = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("agentCountText"));
            return count && count->isVisible();
        },
        QStringLiteral("the agent rows"));
    co_return co_await std::move(drawn);
}

// Walks to the wizard's last step without running the steps between: it enters the installation
// route, puts the results of those steps on disk, has the environment detect them, and then starts
// the gateway while a foreign one holds the port.
QCoro::Task<Result> reachWizardWithForeignGateway(ScreenshotStage &stage)
{
    const Result initial = co_await stage.reachInitialScreen(false);
    if (!initial)
        co_return initial;
    stage.router()->startInstallation();
    const Result routed = co_await stage.waitForRoute(MainContentRouter::Installation);
    if (!routed)
        co_return routed;
    AppServices *services = stage.app()->services();
    // What the wizard's earlier steps leave: the app's Node.js and the core.
    if (const Result installed = stage.installCore(); !installed)
        co_return installed;
    if (const Result installed = stage.installBundledNode(); !installed)
        co_return installed;
    // Detection comes after both installs, so that it finds the files just placed. The pointer is
    // tested between the two calls and again after them, as the environment can go away during
    // either.
    QPointer<SystemEnvironment> environment = services->systemEnvironment();
    co_await environment->detectNode();
    if (environment)
        co_await environment->detectOrvane();
    if (!environment)
        co_return std::unexpected(QStringLiteral("the run ended"));
    QPointer<OrvaneService> service = services->dashboardWindow().service;
    // The foreign gateway has to be in place before startGateway() is called, because the error
    // text awaited at the end is that call's outcome.
    auto held = showForeignGateway(service);
    co_await std::move(held);
    QPointer<InstallationViewModel> wizard = services->installationViewModel();
    services->installationState()->goToStep(InstallationStep::Complete);
    auto starting = wizard->startGateway();
    co_await std::move(starting);
    if (!wizard)
        co_return std::unexpected(QStringLiteral("the wizard went away while its gateway was started"));
    co_return co_await stage.waitForItem(QStringLiteral("gatewayErrorText"));
}

void registerScenes(ScreenshotSceneRegistry &registry)
{
    // The lambdas in this list are plain functions that hand on the task of reach() or
    // reachWizardWithForeignGateway(). They capture nothing, so the task does not depend on the
    // closure's lifetime, but the stage must outlive it.
    registry.add(QStringLiteral("status"),
                 QStringLiteral("Status page: the running gateway, its controls, agents, a budget near its limit, the machine"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::Status);
                 });
    registry.add(QStringLiteral("wizard-foreign-gateway"),
                 QStringLiteral("Installation wizard, last step: another user's gateway holds the port"),
                 [](ScreenshotStage &stage) { return reachWizardWithForeignGateway(stage); });
    registry.add(QStringLiteral("status-foreign-gateway"),
                 QStringLiteral("Status page: another user's gateway holds the port and is never given the app's token"),
                 [](ScreenshotStage &stage) {
                     return reach(stage, Scene::ForeignGateway);
                 });
    registry.add(QStringLiteral("logs"), QStringLiteral("Logs page: the gateway log's lines coloured by level, Auto on"),
                 [](ScreenshotStage &stage) { return reach(stage, Scene::Logs); });
}

} // namespace ScreenshotStatusScenes
