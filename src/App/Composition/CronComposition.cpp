#include "App/Composition/CronComposition.h"

#include "App/Composition/DashboardComposition.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"

CronPageViewModel *makeCronPage(DashboardViewModel *dashboard, const CoreCommandOperations &core, QObject *owner)
{
    CronPageOperations operations;
    operations.core = core;
    operations.saveConversation = [dashboard](const QString &name, const QString &agentId, const QUuid &sessionId) {
        dashboard->saveCronConversation(name, agentId, sessionId);
    };
    operations.agentName = [dashboard](const QString &agentId) { return dashboard->agentDisplayName(agentId); };
    operations.conversationTitle = [dashboard](const QUuid &sessionId) {
        return dashboard->cronConversationTitle(sessionId);
    };
    operations.openConversation = [dashboard](const CronJobInfo &job) { dashboard->openCronConversation(job); };
    operations.loadAgents = [dashboard] {
        dashboard->loadAvailableAgents();
        return dashboard->sessionState()->availableAgents();
    };
    operations.setBusy = [dashboard](bool busy) { dashboard->setIsPerformingAction(busy); };
    auto *page = new CronPageViewModel(std::move(operations), owner);
    followPerformingAction(dashboard, page);
    return page;
}
