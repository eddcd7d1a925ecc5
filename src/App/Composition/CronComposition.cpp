#include "App/Composition/CronComposition.h"

#include "App/Composition/DashboardComposition.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Cron/Services/CronConversations.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"

namespace {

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

} // namespace

CronConversationOperations cronConversationOperations(DashboardViewModel *dashboard)
{
    CronConversationOperations operations;
    operations.store = dashboard->chatSessionStore();
    operations.navigation = dashboard->sessionState();
    operations.gateway = dashboard->gatewayClient();
    operations.sessionsChanged = [dashboard] { dashboard->sessions()->rebuildSessionsMirror(); };
    operations.showChat = [dashboard](const QUuid &sessionId, const QString &agentId) {
        dashboard->selectTab(DashboardTab::Chat);
        dashboard->sessions()->switchSession(sessionId, agentId);
    };
    operations.sessionKey = [dashboard](const QString &agentId, const QUuid &sessionId) {
        return dashboard->chatViewModel()->sessionKeyForAgent(agentId, sessionId);
    };
    operations.showMessages = [dashboard](const QString &agentId, const QList<ChatMessage> &messages) {
        dashboard->chatState()->setMessages(agentId, messages);
    };
    return operations;
}

CronPageViewModel *makeCronPage(DashboardViewModel *dashboard, const CoreCommandOperations &core, QObject *owner)
{
    CronPageOperations operations;
    operations.core = core;
    operations.agentName = [dashboard](const QString &agentId) { return dashboard->sessions()->agentDisplayName(agentId); };
    operations.loadAgents = agentLoader(dashboard);
    operations.setBusy = busyMark(dashboard);
    return followPerformingAction(dashboard, makeCronPage(cronConversationOperations(dashboard), operations, owner));
}
