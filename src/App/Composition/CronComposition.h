#pragma once

#include "Features/Cron/Services/CronConversationOperations.h"
#include "Features/Cron/ViewModels/CronPageOperations.h"

class CronPageViewModel;
class QObject;

// The scheduled-jobs page, with the chats its jobs send their runs into; the
// page's conversation operations are filled here.
CronPageViewModel *makeCronPage(CronConversationOperations conversations, CronPageOperations operations,
                                QObject *owner);
