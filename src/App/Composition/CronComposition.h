#pragma once

#include "Core/Command/CoreCommandOperations.h"

class CronPageViewModel;
class DashboardViewModel;
class QObject;

// The scheduled-jobs page: the core's commands, and the chats its jobs send
// their runs into.
CronPageViewModel *makeCronPage(DashboardViewModel *dashboard, const CoreCommandOperations &core, QObject *owner);
