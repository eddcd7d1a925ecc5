#include "App/Composition/DashboardComposition.h"

#include "App/Composition/AgentsComposition.h"
#include "App/Composition/BudgetComposition.h"
#include "App/Composition/ChannelsComposition.h"
#include "App/Composition/ChatComposition.h"
#include "App/Composition/CollabComposition.h"
#include "App/Composition/CoreServiceComposition.h"
#include "App/Composition/CronComposition.h"
#include "App/Composition/PluginsComposition.h"
#include "App/Composition/SettingsComposition.h"
#include "App/Composition/SkillsComposition.h"
#include "App/Composition/StatusComposition.h"
#include "Features/Dashboard/DashboardPages.h"

#include <QPointer>

CoreCommandOperations coreCommandOperations(DashboardViewModel *dashboard)
{
    const QPointer<DashboardViewModel> window(dashboard);
    CoreCommandOperations core;
    core.runCommand = [window](QString command, double timeoutSeconds) {
        return runCoreCommand(window ? window->orvaneService() : nullptr, std::move(command), timeoutSeconds);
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

DashboardPages *makeDashboardPages(DashboardViewModel *dashboard, const CoreCommandOperations &core,
                                   SystemEnvironment *environment, QObject *parent)
{
    DashboardPages::Makers makers;
    makers.status = [dashboard, environment](DashboardPages &pages) {
        return makeStatusPage(dashboard, pages.cronPage(), pages.channelsPage(), environment, &pages);
    };
    makers.logs = [dashboard, core](DashboardPages &pages) { return makeLogsPage(dashboard, core, &pages); };
    makers.cron = [dashboard, core](DashboardPages &pages) { return makeCronPage(dashboard, core, &pages); };
    makers.channels = [dashboard, core](DashboardPages &pages) {
        return makeChannelsPage(dashboard, core, pages.plugins(), &pages);
    };
    makers.budget = [dashboard](DashboardPages &pages) { return makeBudgetPage(dashboard, &pages); };
    makers.settingsForm = [dashboard, core](DashboardPages &pages) { return makeSettingsForm(dashboard, core, &pages); };
    makers.models = [dashboard](DashboardPages &pages) { return makeModelsPage(dashboard, &pages); };
    makers.chat = [dashboard](DashboardPages &pages) { return makeChatPage(dashboard, &pages); };
    makers.agents = [dashboard](DashboardPages &pages) { return makeAgentPages(dashboard, &pages); };
    makers.plugins = [dashboard](DashboardPages &pages) { return makePluginList(dashboard, &pages); };
    makers.pluginsPage = [dashboard](DashboardPages &pages) { return makePluginsPage(dashboard, &pages); };
    makers.collabPanel = [dashboard](DashboardPages &pages) { return makeCollabPanel(dashboard, &pages); };
    makers.skillsPage = [dashboard](DashboardPages &pages) { return makeSkillsPage(dashboard, &pages); };
    makers.marketPage = [dashboard](DashboardPages &) { return dashboard->marketplace(); };
    makers.billingPage = [dashboard](DashboardPages &pages) { return makeBillingPage(dashboard, &pages); };
    return new DashboardPages(std::move(makers), parent);
}
