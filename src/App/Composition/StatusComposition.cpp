/*
 * Builds the status and logs pages on top of the dashboard view model, which supplies the service
 * and its actions. Buttons on the pages call back into the dashboard, and signals from it flow the
 * other way into the status page. Two coroutines do the waiting: one joins the three card loads,
 * the other reads the gateway's log.
 */
#include "App/Composition/StatusComposition.h"

#include "App/Composition/DashboardComposition.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Channels/ViewModels/ChannelsPageViewModel.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"
#include "Features/Status/ViewModels/LogsPageViewModel.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"

#include <QPointer>

namespace {
// Each load starts before any is awaited, so their commands run side by side.
QCoro::Task<> loadStatusCards(QPointer<DashboardViewModel> dashboard, QPointer<CronPageViewModel> cron,
                              QPointer<ChannelsPageViewModel> channels)
{
    // QCoro tasks run as soon as they are called, so the awaits below merely join them. The total
    // wait is about that of the slowest load: loads of 1, 3 and 2 seconds take about 3 seconds,
    // not 6.
    auto sessions = dashboard->loadSessionsSummary();
    auto channelList = channels->loadChannels();
    auto jobs = cron->loadJobs();
    co_await std::move(sessions);
    co_await std::move(channelList);
    co_await std::move(jobs);
}

// An absent service gives nullopt, which the caller can tell from a log that was read and is
// empty.
QCoro::Task<std::optional<QStringList>> readGatewayLogs(QPointer<OrvaneService> service, int lineCount)
{
    if (!service)
        co_return std::nullopt;
    auto read = service->readGatewayLogs(lineCount);
    co_return co_await std::move(read);
}
}

StatusPageViewModel *makeStatusPage(DashboardViewModel *dashboard, CronPageViewModel *cron,
                                    ChannelsPageViewModel *channels, SystemEnvironment *environment, QObject *owner)
{
    StatusPageOperations operations;
    operations.startService = [dashboard] { return dashboard->startService(); };
    operations.stopService = [dashboard] { return dashboard->stopService(); };
    operations.restartService = [dashboard] { return dashboard->restartService(); };
    operations.safeRepairService = [dashboard] { return dashboard->safeRepairService(); };
    operations.forceRepairService = [dashboard] { return dashboard->forceRepairService(); };
    // The raw pointers become weak ones as they enter the coroutine's parameters, which live in
    // its frame across the waits.
    operations.loadCards = [dashboard, cron, channels] { return loadStatusCards(dashboard, cron, channels); };
    operations.loadBudgets = [dashboard] { return dashboard->loadBudgets(); };
    auto *page = new StatusPageViewModel(dashboard->statusSummaryViewModel(), cron->jobs(), channels->channels(),
                                         environment, std::move(operations), owner);
    // Hands over the service the dashboard has at this moment; the log callbacks below ask for it
    // on each call instead.
    page->follow(dashboard->orvaneService());
    followPerformingAction(dashboard, page);
    // Brings budget changes that come after this call; a snapshot taken earlier is not copied
    // here.
    QObject::connect(dashboard, &DashboardViewModel::budgetSnapshotsChanged, page,
                     [dashboard, page] { page->setBudgetSnapshots(dashboard->budgetSnapshots()); });
    return page;
}

LogsPageViewModel *makeLogsPage(DashboardViewModel *dashboard, const CoreCommandOperations &core, QObject *owner)
{
    LogsPageOperations operations;
    operations.readLogs = [dashboard](int lineCount) {
        // The service is fetched per read, so a page made before the service existed still finds
        // it later.
        return readGatewayLogs(dashboard->orvaneService(), lineCount);
    };
    operations.openLogFile = [dashboard] {
        // Without a service the request does nothing.
        if (OrvaneService *service = dashboard->orvaneService())
            service->openLogs();
    };
    operations.core = core;
    return new LogsPageViewModel(std::move(operations), owner);
}
