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
#include "Features/Collab/ViewModels/CollabEngineHost.h"
#include "Core/Auth/MembershipManager.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Budget/Services/BudgetMonitor.h"
#include "Features/Budget/Services/BudgetService.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatPageViewModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/SaveFailureAlerts.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Settings/Account/BillingPageViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Features/Settings/ViewModels/ModelsPageViewModel.h"
#include "Features/Settings/ViewModels/ProviderSettingsForm.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SelectedChatTimeline.h"
#include "Features/Status/Services/ServiceControl.h"
#include "Features/Status/ViewModels/StatusPageViewModel.h"
#include "Features/Channels/ViewModels/ChannelsPageViewModel.h"

#include <QPointer>

namespace {

// The billing page over the dashboard's membership, which comes and goes with the sign-in.
BillingPageViewModel *makeBillingPage(DashboardViewModel *dashboard, QObject *owner)
{
    auto *page = new BillingPageViewModel(owner);
    const auto follow = [dashboard, page] { page->setMembershipManager(dashboard->membershipManager()); };
    QObject::connect(dashboard, &DashboardViewModel::membershipManagerChanged, page, follow);
    follow();
    return page;
}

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

CronPageViewModel *makeCron(DashboardViewModel *dashboard, const CoreCommandOperations &core, QObject *owner)
{
    CronPageOperations operations;
    operations.core = core;
    operations.agentName = [dashboard](const QString &agentId) { return dashboard->agentDisplayName(agentId); };
    operations.loadAgents = agentLoader(dashboard);
    operations.setBusy = busyMark(dashboard);
    return followPerformingAction(dashboard, makeCronPage(cronConversationOperations(dashboard), operations, owner));
}

ChannelsPageViewModel *makeChannels(DashboardViewModel *dashboard, const CoreCommandOperations &core,
                                    PluginListViewModel *plugins, QObject *owner)
{
    ChannelsPageOperations operations;
    operations.core = core;
    operations.setBusy = busyMark(dashboard);
    return followPerformingAction(dashboard, makeChannelsPage(std::move(operations), plugins, owner));
}

ProviderSettingsForm *makeForm(DashboardViewModel *dashboard, const CoreCommandOperations &core,
                               ServiceControl *control, QObject *owner)
{
    ProviderSettingsFormOperations operations;
    operations.setPerformingAction = busyMark(dashboard);
    operations.core = core;
    operations.reloadAgents = [dashboard] { dashboard->loadAvailableAgents(); };
    operations.isServiceRunning = [dashboard] {
        const OrvaneService *service = dashboard->orvaneService();
        return service && service->status() == ServiceStatus::Running;
    };
    auto *form = makeSettingsForm(dashboard->settings(), dashboard->presetManager(), dashboard->models(), control,
                                  std::move(operations), owner);
    form->setMembershipManager(dashboard->membershipManager());
    QObject::connect(dashboard, &DashboardViewModel::membershipManagerChanged, form,
                     [dashboard, form] { form->setMembershipManager(dashboard->membershipManager()); });
    return followPerformingAction(dashboard, form);
}

// The chat selection lives with the dashboard and its timeline; the page reads
// them through its operations and hears of each change from the timeline.
ChatPageViewModel *makeChat(DashboardViewModel *dashboard, QObject *owner)
{
    ChatPageOperations operations;
    operations.activeSessionId = [dashboard] { return dashboard->chatTimeline()->currentActiveSessionId(); };
    operations.messageCount = [dashboard] { return dashboard->chatTimeline()->currentMessageCount(); };
    operations.hiddenEarlierCount = [dashboard] { return dashboard->chatTimeline()->hiddenEarlierCount(); };
    operations.loadEarlierMessages = [dashboard] { dashboard->chatTimeline()->loadEarlierMessages(); };
    operations.previewFileInInspector = [window = dashboard->windowState()](const QString &path) {
        window->previewFileInInspector(path);
    };
    operations.consumeSuppressNextSessionSwitchBottomScroll = [dashboard] {
        return dashboard->consumeSuppressNextSessionSwitchBottomScroll();
    };
    operations.requestCollaboration = [dashboard](ChatSubmissionRoute route, const QString &text) {
        dashboard->collab()->handleRequest(route, text);
    };
    const ChatPageParts parts{dashboard->chatViewModel(), dashboard->chatTimeline()->timeline(), dashboard, dashboard->rewind(),
                              dashboard->composerState(), dashboard->presetManager()};
    auto *page = makeChatPage(parts, std::move(operations), owner);
    QObject::connect(dashboard->chatTimeline(), &SelectedChatTimeline::currentActiveSessionIdChanged, page,
                     &ChatPageViewModel::currentActiveSessionIdChanged);
    QObject::connect(dashboard->chatTimeline(), &SelectedChatTimeline::currentMessageCountChanged, page,
                     &ChatPageViewModel::currentMessageCountChanged);
    QObject::connect(dashboard->chatTimeline(), &SelectedChatTimeline::hiddenEarlierCountChanged, page,
                     &ChatPageViewModel::hiddenEarlierCountChanged);
    QObject::connect(dashboard->sessionState(), &SessionNavigationState::changed, page,
                     &ChatPageViewModel::selectionChanged);
    return page;
}

} // namespace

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

CronConversationOperations cronConversationOperations(DashboardViewModel *dashboard)
{
    CronConversationOperations operations;
    operations.store = dashboard->chatSessionStore();
    operations.navigation = dashboard->sessionState();
    operations.gateway = dashboard->gatewayClient();
    operations.sessionsChanged = [dashboard] { dashboard->rebuildSessionsMirror(); };
    operations.showChat = [dashboard](const QUuid &sessionId, const QString &agentId) {
        dashboard->selectTab(DashboardTab::Chat);
        dashboard->switchSession(sessionId, agentId);
    };
    operations.sessionKey = [dashboard](const QString &agentId, const QUuid &sessionId) {
        return dashboard->chatViewModel()->sessionKeyForAgent(agentId, sessionId);
    };
    operations.showMessages = [dashboard](const QString &agentId, const QList<ChatMessage> &messages) {
        dashboard->chatState()->setMessages(agentId, messages);
    };
    return operations;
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
    makers.automation = [dashboard, core](DashboardPages &pages) { return makeCron(dashboard, core, &pages); };
    makers.channels = [dashboard, core](DashboardPages &pages) {
        return makeChannels(dashboard, core, pages.plugins(), &pages);
    };
    makers.budget = [dashboard](DashboardPages &pages) {
        return makeBudgetPage(dashboard->budgets(), agentLoader(dashboard), &pages);
    };
    makers.settingsForm = [dashboard, core, control](DashboardPages &pages) {
        return makeForm(dashboard, core, control, &pages);
    };
    makers.models = [dashboard](DashboardPages &pages) {
        return followPerformingAction(dashboard, makeModelsPage(dashboard->models(), &pages));
    };
    makers.chat = [dashboard](DashboardPages &pages) { return makeChat(dashboard, &pages); };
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
