#pragma once

#include "Core/Command/CoreCommandOperations.h"
#include "Features/Cron/Services/CronConversationOperations.h"

class CronPageViewModel;
class DashboardViewModel;
class QObject;

// The jobs' chats over the window's chat store, lists and chat screen.
CronConversationOperations cronConversationOperations(DashboardViewModel *dashboard);

// The scheduled-jobs page, with the chats its jobs send their runs into,
// marking the window busy while its commands run.
CronPageViewModel *makeCronPage(DashboardViewModel *dashboard, const CoreCommandOperations &core, QObject *owner);
