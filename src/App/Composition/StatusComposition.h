#pragma once

#include "Core/Command/CoreCommandOperations.h"

class BudgetMonitor;
class ChannelsPageViewModel;
class CronPageViewModel;
class LogsPageViewModel;
class OrvaneService;
class QObject;
class ServiceControl;
class SessionsSummaryLoader;
class StatusPageViewModel;
class SystemEnvironment;

// What the status page shows and runs: the service and its controls, and the
// cards of sessions, channels, jobs and budgets.
struct StatusPageParts
{
    OrvaneService *service = nullptr;
    ServiceControl *control = nullptr;
    SessionsSummaryLoader *sessions = nullptr;
    BudgetMonitor *budgets = nullptr;
    CronPageViewModel *cron = nullptr;
    ChannelsPageViewModel *channels = nullptr;
    SystemEnvironment *environment = nullptr;
};

StatusPageViewModel *makeStatusPage(const StatusPageParts &parts, QObject *owner);
// The logs page over the gateway's log, its export told as a toast.
LogsPageViewModel *makeLogsPage(OrvaneService *service, const CoreCommandOperations &core, QObject *owner);
