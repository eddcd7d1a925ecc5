#pragma once

#include "App/Composition/DashboardWindow.h"
#include "Core/Command/CoreCommandOperations.h"
#include "Features/Cron/Services/CronConversationOperations.h"

class CronPageViewModel;
class QObject;

// The jobs' chats over the window's chat store, lists and chat screen.
CronConversationOperations cronConversationOperations(const DashboardWindow &window);

// The scheduled-jobs page, with the chats its jobs send their runs into,
// marking the window busy while its commands run.
CronPageViewModel *makeCronPage(const DashboardWindow &window, const CoreCommandOperations &core, QObject *owner);
