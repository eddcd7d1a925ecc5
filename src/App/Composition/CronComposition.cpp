#include "App/Composition/CronComposition.h"

#include "Features/Cron/Services/CronConversations.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"

CronPageViewModel *makeCronPage(CronConversationOperations conversations, CronPageOperations operations,
                                QObject *owner)
{
    auto *chats = new CronConversations(std::move(conversations), owner);
    operations.saveConversation = [chats](const QString &name, const QString &agentId, const QUuid &sessionId) {
        chats->save(name, agentId, sessionId);
    };
    operations.conversationTitle = [chats](const QUuid &sessionId) { return chats->title(sessionId); };
    operations.openConversation = [chats](const CronJobInfo &job) { chats->open(job); };
    return new CronPageViewModel(std::move(operations), owner);
}
