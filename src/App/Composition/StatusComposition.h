#pragma once

#include "Core/Command/CoreCommandOperations.h"

class ChannelsPageViewModel;
class CronPageViewModel;
class DashboardViewModel;
class LogsPageViewModel;
class QObject;
class StatusPageViewModel;
class SystemEnvironment;

// The status page: the service's controls and the cards of sessions,
// channels, jobs and budgets.
StatusPageViewModel *makeStatusPage(DashboardViewModel *dashboard, CronPageViewModel *cron,
                                    ChannelsPageViewModel *channels, SystemEnvironment *environment, QObject *owner);
// The logs page over the gateway's log, its export told as a toast.
LogsPageViewModel *makeLogsPage(DashboardViewModel *dashboard, const CoreCommandOperations &core, QObject *owner);
