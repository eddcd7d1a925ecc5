#include "App/Composition/StatusComposition.h"

#include "Core/Command/OrvaneService.h"
#include "Features/Budget/Services/BudgetMonitor.h"
#include "Features/Channels/ViewModels/ChannelsPageViewModel.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"
#include "Features/Status/Services/ServiceControl.h"
#include "Features/Status/Services/SessionsSummaryLoader.h"
#include "Features/Status/ViewModels/LogsPageViewModel.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"

#include <QPointer>

namespace {
// Each load starts before any is awaited, so their commands run side by side.
QCoro::Task<> loadStatusCards(QPointer<SessionsSummaryLoader> sessions, QPointer<CronPageViewModel> cron,
                              QPointer<ChannelsPageViewModel> channels)
{
    auto summary = sessions->load();
    auto channelList = channels->loadChannels();
    auto jobs = cron->loadJobs();
    co_await std::move(summary);
    co_await std::move(channelList);
    co_await std::move(jobs);
}

QCoro::Task<std::optional<QStringList>> readGatewayLogs(QPointer<OrvaneService> service, int lineCount)
{
    if (!service)
        co_return std::nullopt;
    auto read = service->readGatewayLogs(lineCount);
    co_return co_await std::move(read);
}
}

StatusPageViewModel *makeStatusPage(const StatusPageParts &parts, QObject *owner)
{
    ServiceControl *control = parts.control;
    BudgetMonitor *budgets = parts.budgets;
    StatusPageOperations operations;
    operations.startService = [control] { return control->start(); };
    operations.stopService = [control] { return control->stop(); };
    operations.restartService = [control] { return control->restart(); };
    operations.safeRepairService = [control] { return control->safeRepair(); };
    operations.forceRepairService = [control] { return control->forceRepair(); };
    operations.loadCards = [sessions = parts.sessions, cron = parts.cron, channels = parts.channels] {
        return loadStatusCards(sessions, cron, channels);
    };
    operations.loadBudgets = [budgets] { return budgets->load(); };
    auto *page = new StatusPageViewModel(parts.sessions->summary(), parts.cron->jobs(), parts.channels->channels(),
                                         parts.environment, std::move(operations), owner);
    page->follow(parts.service);
    QObject::connect(budgets, &BudgetMonitor::snapshotsChanged, page,
                     [budgets, page] { page->setBudgetSnapshots(budgets->snapshots()); });
    return page;
}

LogsPageViewModel *makeLogsPage(OrvaneService *service, const CoreCommandOperations &core, QObject *owner)
{
    LogsPageOperations operations;
    operations.readLogs = [service = QPointer(service)](int lineCount) { return readGatewayLogs(service, lineCount); };
    operations.openLogFile = [service = QPointer(service)] {
        if (service)
            service->openLogs();
    };
    operations.core = core;
    return new LogsPageViewModel(std::move(operations), owner);
}
