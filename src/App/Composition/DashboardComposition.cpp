#include "App/Composition/DashboardComposition.h"

#include "App/Composition/AgentsComposition.h"
#include "App/Composition/BudgetComposition.h"
#include "App/Composition/ChannelsComposition.h"
#include "App/Composition/ChatComposition.h"
#include "App/Composition/CollabComposition.h"
#include "App/Composition/CronComposition.h"
#include "App/Composition/PluginsComposition.h"
#include "App/Composition/SettingsComposition.h"
#include "App/Composition/SkillsComposition.h"
#include "App/Composition/StatusComposition.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Budget/Services/BudgetMonitor.h"
#include "Features/Budget/Services/BudgetService.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/SaveFailureAlerts.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Status/Services/ServiceControl.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"

#include <QPointer>

std::function<QList<AgentOption>()> agentLoader(DashboardViewModel *dashboard)
{
    return [dashboard] {
        dashboard->loadAvailableAgents();
        return dashboard->sessionState()->availableAgents();
    };
}

std::function<void(bool)> busyMark(DashboardViewModel *dashboard)
{
    return [dashboard = QPointer(dashboard)](bool busy) {
        if (dashboard)
            dashboard->setIsPerformingAction(busy);
    };
}

CoreCommandOperations coreCommandOperations(DashboardViewModel *dashboard)
{
    const QPointer<DashboardViewModel> window(dashboard);
    CoreCommandOperations core;
    core.runCommand = [window](QString command, double timeoutSeconds) {
        return CoreCommandOperations::run(window ? window->orvaneService() : nullptr, std::move(command),
                                          timeoutSeconds);
    };
    core.showSuccess = [window](const QString &message) {
        if (window)
            window->showSuccessMessage(message);
    };
    core.showError = [window](const QString &message) {
        if (window)
            window->showErrorMessage(message);
    };
    return core;
}

std::function<void()> openWorkspaceFolder(DashboardViewModel *dashboard)
{
    return [dashboard = QPointer(dashboard)] {
        if (dashboard)
            dashboard->openSelectedWorkspaceFolder();
    };
}

std::function<std::optional<DashboardTab>()> currentPage(DashboardViewModel *dashboard)
{
    return [dashboard = QPointer(dashboard)]() -> std::optional<DashboardTab> {
        return dashboard ? std::optional(dashboard->selectedTab()) : std::nullopt;
    };
}

SkillsViewModel *windowSkills(DashboardViewModel *dashboard, const CoreCommandOperations &core)
{
    if (SkillsViewModel *skills = dashboard->skillsViewModel())
        return skills;
    SkillsViewModel *skills = makeWindowSkills(core, dashboard);
    dashboard->setSkillsViewModel(skills);
    return skills;
}

void connectSaveFailureAlerts(DashboardViewModel *dashboard, SkillsViewModel *skills)
{
    using Store = SaveFailureAlerts::Store;
    const QPointer<DashboardViewModel> window(dashboard);
    auto *alerts = new SaveFailureAlerts(
        [window](const QString &message) {
            if (window)
                window->showErrorMessage(message);
        },
        dashboard);
    const auto follow = [alerts](auto *source, auto failed, auto saved, Store store) {
        QObject::connect(source, failed, alerts, [alerts, store](const QString &error) { alerts->saveFailed(store, error); });
        QObject::connect(source, saved, alerts, [alerts, store] { alerts->saved(store); });
    };
    follow(dashboard->chatSessionStore(), &ChatSessionStore::saveFailed, &ChatSessionStore::saved, Store::Chats);
    follow(dashboard->budgets()->service(), &BudgetService::saveFailed, &BudgetService::saved, Store::Budgets);
    follow(skills, &SkillsViewModel::trustSaveFailed, &SkillsViewModel::trustSaved, Store::TrustedSkills);
    follow(dashboard->chatViewModel()->inFlightRuns(), &InFlightRunStore::writeFailed, &InFlightRunStore::writeSucceeded,
           Store::InFlightRuns);
}

DashboardPages *makeDashboardPages(DashboardViewModel *dashboard, const CoreCommandOperations &core,
                                   SystemEnvironment *environment, QObject *parent)
{
    auto *control = new ServiceControl(dashboard->orvaneService(), core, busyMark(dashboard), parent);
    DashboardPages::Makers makers;
    makers.status = [dashboard, control, environment](DashboardPages &pages) {
        const StatusPageParts parts{dashboard->orvaneService(), control,           dashboard->sessionsSummary(),
                                    dashboard->budgets(),        pages.automationPage(), pages.channelsPage(),
                                    environment};
        return followPerformingAction(dashboard, makeStatusPage(parts, &pages));
    };
    makers.logs = [dashboard, core](DashboardPages &pages) {
        return makeLogsPage(dashboard->orvaneService(), core, &pages);
    };
    makers.automation = [dashboard, core](DashboardPages &pages) { return makeCronPage(dashboard, core, &pages); };
    makers.channels = [dashboard, core](DashboardPages &pages) {
        return makeChannelsPage(dashboard, core, pages.plugins(), &pages);
    };
    makers.budget = [dashboard](DashboardPages &pages) {
        return makeBudgetPage(dashboard->budgets(), agentLoader(dashboard), &pages);
    };
    makers.settingsForm = [dashboard, core, control](DashboardPages &pages) {
        return makeSettingsForm(dashboard, core, control, &pages);
    };
    makers.models = [dashboard](DashboardPages &pages) {
        return followPerformingAction(dashboard, makeModelsPage(dashboard->models(), &pages));
    };
    makers.chat = [dashboard](DashboardPages &pages) { return makeChatPage(dashboard, &pages); };
    makers.agents = [dashboard](DashboardPages &pages) { return makeAgentPages(dashboard->orvaneService(), &pages); };
    makers.plugins = [core](DashboardPages &pages) { return makePluginList(core, &pages); };
    makers.pluginsPage = [core](DashboardPages &pages) { return makePluginsPage(core, &pages); };
    makers.collabPanel = [dashboard](DashboardPages &pages) {
        return makeCollabPanel(dashboard->collab(), dashboard->windowState(), &pages);
    };
    makers.skillsPage = [dashboard, core](DashboardPages &pages) {
        return makeSkillsPage(windowSkills(dashboard, core), &pages);
    };
    makers.marketPage = [dashboard](DashboardPages &) { return dashboard->marketplace(); };
    makers.billingPage = [dashboard](DashboardPages &pages) { return makeBillingPage(dashboard, &pages); };
    return new DashboardPages(std::move(makers), parent);
}
