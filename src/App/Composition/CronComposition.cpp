/*
 * Builds the scheduled jobs page and links its jobs to chat conversations. The public function
 * fills the operations that need the core and the dashboard, and the helper adds those served by a
 * conversations object. That object works through callbacks on the session navigator and the chat
 * controller, so opening a job can lead to the chat tab.
 */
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
    // The conversations object and the page get the same owner. The callbacks hold a plain pointer
    // to it, so it has to live as long as the page uses them.
    auto *chats = new CronConversations(std::move(conversations), owner);
    operations.saveConversation = [chats](const QString &name, const QString &agentId, const QUuid &sessionId) {
        chats->save(name, agentId, sessionId);
    };
    operations.conversationTitle = [chats](const QUuid &sessionId) { return chats->title(sessionId); };
    operations.openConversation = [chats](const CronJobInfo &job) { chats->open(job); };
    return new CronPageViewModel(std::move(operations), owner);
}

} // namespace

// Each callback captures the one controller it needs, not window, which is only a reference for
// the length of this call.
CronConversationOperations cronConversationOperations(const DashboardWindow &window)
{
    DashboardViewModel *dashboard = window.dashboard;
    ChatSessionNavigator *sessions = window.sessions;
    ChatViewModel *chat = window.chat;
    CronConversationOperations operations;
    operations.store = sessions->store();
    operations.navigation = sessions->state();
    operations.gateway = window.gateway;
    operations.sessionsChanged = [sessions] { sessions->rebuildSessionsMirror(); };
    operations.showChat = [dashboard, sessions](const QUuid &sessionId, const QString &agentId) {
        // The chat tab is selected before the session switch, so the switch happens with that tab
        // already chosen.
        dashboard->selectTab(DashboardTab::Chat);
        sessions->switchSession(sessionId, agentId);
    };
    operations.sessionKey = [chat](const QString &agentId, const QUuid &sessionId) {
        return chat->sessionKeyForAgent(agentId, sessionId);
    };
    operations.showMessages = [chat](const QString &agentId, const QList<ChatMessage> &messages) {
        chat->runtimeState()->setMessages(agentId, messages);
    };
    return operations;
}

CronPageViewModel *makeCronPage(const DashboardWindow &window, const CoreCommandOperations &core, QObject *owner)
{
    DashboardViewModel *dashboard = window.dashboard;
    CronPageOperations operations;
    operations.core = core;
    operations.agentName = [sessions = window.sessions](const QString &agentId) {
        return sessions->agentDisplayName(agentId);
    };
    operations.loadAgents = agentLoader(window);
    operations.setBusy = busyMark(dashboard);
    // The type of the first argument picks the helper above, so this is no recursion. The helper
    // takes its own copy of operations and adds the three conversation callbacks to it: save,
    // title and open.
    return followPerformingAction(dashboard, makeCronPage(cronConversationOperations(window), operations, owner));
}
