/*
 * Turns the window's finished parts into the callbacks and page makers that the rest of the app
 * calls. Apart from agentLoader, which holds plain pointers, the callback builders hold the
 * dashboard weakly, so their callbacks do no harm to a window already destroyed.
 * makeDashboardPages copies what each page needs into that page's maker and hands the makers to
 * DashboardPages. A part must therefore be set before that call, since assigning it to the window
 * later does not reach the copies. Save alerts run beside this, from the stores' signals into one
 * shared object.
 */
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
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Status/Services/ServiceControl.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"

#include <QPointer>

std::function<QList<AgentOption>()> agentLoader(const DashboardWindow &window)
{
    // The load runs before the read because the agents come back through the navigation state, not
    // as a return value. Both pointers are plain, so the loader must not be called once the window
    // is gone.
    return [dashboard = window.dashboard, navigation = window.navigation->state()] {
        dashboard->loadAvailableAgents();
        return navigation->availableAgents();
    };
}

std::function<void(bool)> busyMark(DashboardViewModel *dashboard)
{
    return [dashboard = QPointer(dashboard)](bool busy) {
        if (dashboard)
            dashboard->setIsPerformingAction(busy);
    };
}

CoreCommandOperations coreCommandOperations(const DashboardWindow &parts)
{
    const QPointer<DashboardViewModel> window(parts.dashboard);
    CoreCommandOperations core;
    // Two lifetimes matter here: with the dashboard gone, run is handed null even if the service
    // still exists, so a closed window's pages no longer reach it.
    core.runCommand = [window, service = QPointer(parts.service)](QString command, double timeoutSeconds) {
        return CoreCommandOperations::run(window ? service.data() : nullptr, std::move(command), timeoutSeconds);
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

void connectSaveFailureAlerts(const DashboardWindow &parts, SkillsViewModel *skills)
{
    using Store = SaveFailureAlerts::Store;
    DashboardViewModel *dashboard = parts.dashboard;
    const QPointer<DashboardViewModel> window(dashboard);
    // One object serves all four stores, told apart by their Store value.
    auto *alerts = new SaveFailureAlerts(
        [window](const QString &message) {
            if (window)
                window->showErrorMessage(message);
        },
        dashboard);
    // Both signals are needed. A failed budget save calls saveFailed(Budgets, error), and the next
    // good one calls saved(Budgets), after which a new failure may alert again. With alerts as the
    // context object, the connections end when it is destroyed.
    const auto follow = [alerts](auto *source, auto failed, auto saved, Store store) {
        QObject::connect(source, failed, alerts, [alerts, store](const QString &error) { alerts->saveFailed(store, error); });
        QObject::connect(source, saved, alerts, [alerts, store] { alerts->saved(store); });
    };
    follow(parts.navigation->chatSessionStore(), &ChatSessionStore::saveFailed, &ChatSessionStore::saved, Store::Chats);
    follow(parts.budgets->service(), &BudgetService::saveFailed, &BudgetService::saved, Store::Budgets);
    follow(skills, &SkillsViewModel::trustSaveFailed, &SkillsViewModel::trustSaved, Store::TrustedSkills);
    follow(parts.chat->inFlightRuns(), &InFlightRunStore::writeFailed, &InFlightRunStore::writeSucceeded,
           Store::InFlightRuns);
}

DashboardPages *makeDashboardPages(const DashboardWindow &window, const CoreCommandOperations &core,
                                   SystemEnvironment *environment, QObject *parent)
{
    DashboardViewModel *dashboard = window.dashboard;
    // The status page and the settings form share this one control. Making it here, not in a
    // maker, keeps either page from depending on the other being built first.
    auto *control = new ServiceControl(window.service, core, busyMark(dashboard), parent);
    DashboardPages::Makers makers;
    // Asking for the automation and channels pages can build them on the spot, and channels asks
    // for the plugin list in turn. None of those makers may ask for the status page, or the
    // requests would run in a circle.
    makers.status = [window, control, environment](DashboardPages &pages) {
        const StatusPageParts parts{window.service, control, window.sessionsSummary, window.budgets,
                                    pages.automationPage(), pages.channelsPage(), environment};
        return followPerformingAction(window.dashboard, makeStatusPage(parts, &pages));
    };
    makers.logs = [window, core](DashboardPages &pages) { return makeLogsPage(window.service, core, &pages); };
    makers.automation = [window, core](DashboardPages &pages) { return makeCronPage(window, core, &pages); };
    makers.channels = [dashboard, core](DashboardPages &pages) {
        return makeChannelsPage(dashboard, core, pages.plugins(), &pages);
    };
    makers.budget = [window](DashboardPages &pages) {
        return makeBudgetPage(window.budgets, agentLoader(window), &pages);
    };
    makers.settingsForm = [window, core, control](DashboardPages &pages) {
        return makeSettingsForm(window, core, control, &pages);
    };
    makers.models = [window](DashboardPages &pages) {
        return followPerformingAction(window.dashboard, makeModelsPage(window.models, &pages));
    };
    makers.chat = [window](DashboardPages &pages) { return makeChatPage(window, &pages); };
    makers.agents = [window](DashboardPages &pages) { return makeAgentPages(window.service, &pages); };
    makers.plugins = [core](DashboardPages &pages) { return makePluginList(core, &pages); };
    makers.pluginsPage = [core](DashboardPages &pages) { return makePluginsPage(core, &pages); };
    makers.collabPanel = [window](DashboardPages &pages) {
        return makeCollabPanel(window.collab, window.windowState, &pages);
    };
    makers.skillsPage = [skills = window.skills](DashboardPages &pages) { return makeSkillsPage(skills, &pages); };
    // The marketplace was made with the window, so this hands out the existing object instead of
    // building one.
    makers.marketPage = [marketplace = window.marketplace](DashboardPages &) { return marketplace; };
    makers.billingPage = [accounts = window.accounts](DashboardPages &pages) { return makeBillingPage(accounts, &pages); };
    return new DashboardPages(std::move(makers), parent);
}
