/*
 * Builds the main window's objects and ties them together with callbacks and signal connections.
 * makeDashboardWindow fills a DashboardWindow step by step, and the helpers above it read the
 * fields set so far, copying pointers into their lambdas. The order of the steps is therefore part
 * of the contract: a helper called too early would capture a null pointer for good. Where two
 * objects need each other, the later one is reached through a shared weak pointer or attached
 * afterwards. The three functions at the end pick the parts that the sidebar and the session
 * details panel read.
 */
#include "App/Composition/DashboardWindowComposition.h"

#include "App/Composition/DashboardComposition.h"
#include "App/Composition/SkillsComposition.h"
#include "Core/Auth/AccountManagers.h"
#include "Core/Auth/MembershipManager.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Agents/Core/AgentSettingsEditor.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Agents/Core/SelectedAgentSettings.h"
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Agents/Marketplace/MarketplaceViewModel.h"
#include "Features/Agents/SubAgents/SubAgentsPageModel.h"
#include "Features/Budget/Services/BudgetMonitor.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Collab/ViewModels/CollabEngineHost.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarActions.h"
#include "Features/Dashboard/Sidebar/DashboardSidebarState.h"
#include "Features/Dashboard/Sidebar/SidebarViewState.h"
#include "Features/Dashboard/SystemSleepMonitor.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Sessions/Services/ChatSessionFilePort.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Workspace/ProjectFolders.h"
#include "Features/Sessions/Transcripts/ChatRewind.h"
#include "Features/Sessions/ViewModels/SelectedChatTimeline.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Settings/ProviderModels/Services/ModelChoices.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/Services/CoreModelTable.h"
#include "Features/Status/Services/SessionsSummaryLoader.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Shared/Models/AppSettingsManager.h"
#include "Shared/Models/ProviderPresetManager.h"

#include <QPointer>

namespace {

// A free coroutine taking its pointer by value, because parameters are copied into the coroutine's
// frame while a lambda's captures stay in the lambda object and could be gone when the coroutine
// resumes. The two coroutines below follow the same pattern.
QCoro::Task<std::optional<SessionsSummary>> loadedSummary(QPointer<SessionsSummaryLoader> loader)
{
    if (!loader)
        co_return std::nullopt;
    // The loader can be destroyed while the load is awaited, so the weak pointer is tested again
    // before the summary is read. A loader lost on the way gives an empty result, the same as one
    // missing from the start.
    co_await loader->load();
    co_return loader ? loader->summary()->sessionsSummary() : std::nullopt;
}

// Without a membership the task completes at once and fetches nothing, so callers can await it
// whether or not there is one.
QCoro::Task<> refreshKeysBilling(QPointer<MembershipManager> membership)
{
    if (membership)
        co_await membership->fetchKeysBilling();
}

// The session key is taken by value so that the frame owns its text until it is moved into the
// abort call.
QCoro::Task<> abortGatewayRun(QPointer<GatewayClient> gateway, QString sessionKey)
{
    if (gateway)
        co_await gateway->abortChat(std::move(sessionKey));
}

// These four are made without a parent because the dashboard that will own them does not exist
// yet; its constructor receives them as WindowParts.
DashboardViewModel::WindowParts windowParts(AppSettingsManager *settings)
{
    const AppSettings &current = settings->settings();
    DashboardViewModel::WindowParts parts;
    parts.composer = new ChatComposerState;
    parts.navigation = new SessionNavigationViewModel;
    parts.gateway = new GatewayClient(current.gatewayPort, current.gatewayAuthToken, &GatewayClient::configuredCredentials);
    parts.sleepMonitor = new SystemSleepMonitor;
    return parts;
}

// The composer mentions the sidebar's agents and drops the queues of chats no list shows any more.
void connectComposerToNavigation(ChatComposerState *composer, SessionNavigationState *navigation)
{
    // This hands over nothing at connect time: the draft gets the agents at the next change of the
    // list.
    QObject::connect(navigation, &SessionNavigationState::availableAgentsChanged, composer,
                     [composer, navigation] { composer->draft()->setAvailableAgents(navigation->availableAgents()); });
    const auto pruneComposerQueues = [composer, navigation] {
        ChatComposerDraft *draft = composer->draft();
        // With nothing queued there is nothing to prune, and the ids of
        // thousands of listed chats are not gathered.
        if (draft->pending().bySession().isEmpty())
            return;
        draft->setExistingSessionIds(navigation->listedSessionIds());
    };
    // Listed chats come from two maps, by agent and by project, and a change to either can remove
    // one. Both signals therefore run the same pruning, which takes the listed ids afresh each
    // time.
    QObject::connect(navigation, &SessionNavigationState::sessionsByAgentChanged, composer, pruneComposerQueues);
    QObject::connect(navigation, &SessionNavigationState::projectSessionsByAgentChanged, composer, pruneComposerQueues);
}

// Finds the selected agent in the loaded list and gives its model. The result is empty when the
// selected id is not in the list, for example while the list is still empty.
std::optional<QString> selectedAgentModel(const SessionNavigationState *navigation)
{
    for (const AgentOption &agent : navigation->availableAgents()) {
        if (agent.id == navigation->selectedAgentId())
            return agent.model;
    }
    return std::nullopt;
}

// Gives the composer a model once one is known; a chosen one is never replaced.
void ensureActiveComposerModel(ChatComposerState *composer, const ModelSettingsViewModel *models)
{
    // The composer's current model goes in with the default and the available models, so the
    // choice is made with all of them in view. An empty choice leaves the composer untouched.
    const std::optional<QString> choice =
        ModelChoices::composerDefaultChoice(composer->activeComposerModel(), models->modelOverview().defaultModel,
                                            models->availableModelGroups(), models->availableModelsForSettings());
    if (choice)
        composer->setActiveComposerModel(*choice);
}

CoreModelTable *makeModelTable(const DashboardWindow &window, const CoreCommandOperations &core)
{
    DashboardViewModel *dashboard = window.dashboard;
    ChatComposerState *composer = window.composer;
    SessionNavigationState *navigation = window.navigation->state();
    // The table's own model settings, known once it is made.
    auto table = std::make_shared<QPointer<CoreModelTable>>();
    // The last callback has to reach the table that is still being constructed from these
    // operations. It looks through the shared weak pointer, so a call during construction finds
    // null and does nothing. The pointer being weak also means that the table, which receives a
    // callback holding it, does not keep itself alive.
    CoreModelTableOperations operations{core, [dashboard](bool busy) { dashboard->setIsPerformingAction(busy); },
                                        [navigation] { return selectedAgentModel(navigation); },
                                        [composer, table] {
                                            if (*table)
                                                ensureActiveComposerModel(composer, (*table)->state());
                                        }};
    *table = new CoreModelTable(window.settings, window.presets, std::move(operations), dashboard);
    return *table;
}

// The composer follows the model settings: their default model and the groups its model panel offers.
void connectComposerToModels(ChatComposerState *composer, ModelSettingsViewModel *models)
{
    // The signal reports later changes only, so the default already known is copied over first.
    composer->setDefaultModelId(models->modelOverview().defaultModel);
    QObject::connect(models, &ModelSettingsViewModel::modelOverviewChanged, composer,
                     [composer, models] { composer->setDefaultModelId(models->modelOverview().defaultModel); });
    // Rebuilds the whole list on each change instead of patching it, so a provider that has
    // disappeared leaves no group behind. Two provider groups give exactly two composer groups, in
    // the same order.
    const auto feedModelGroups = [composer, models] {
        QList<ComposerModelGroup> groups;
        for (const ProviderModelGroup &group : models->availableModelGroups())
            groups.append({group.providerKey, group.displayName, group.models});
        composer->draft()->setModelGroups(groups);
    };
    QObject::connect(models, &ModelSettingsViewModel::availableModelsChanged, composer, feedModelGroups);
    // Run once by hand, since groups loaded before the connection was made would otherwise not
    // show until the next change.
    feedModelGroups();
}

BudgetMonitor *makeBudgets(const DashboardWindow &window)
{
    DashboardViewModel *dashboard = window.dashboard;
    // The three sources are asked at call time. Configured models come from the settings as they
    // then stand, and the membership is read from the account managers on each refresh, so a
    // membership that changed after this point is the one used. The summary loader and the account
    // managers must already be made, as their pointers are copied here.
    return new BudgetMonitor({[summary = QPointer(window.sessionsSummary)] { return loadedSummary(summary); },
                              [settings = window.settings] { return settings->settings().configuredModels; },
                              [accounts = window.accounts] { return refreshKeysBilling(accounts->membership()); }},
                             dashboard);
}

CollabEngineHost *makeCollabHost(const DashboardWindow &window)
{
    DashboardViewModel *dashboard = window.dashboard;
    SessionNavigationState *navigation = window.navigation->state();
    CollabOperations operations;
    // The service is not the dashboard's to own, so it is held weakly and may be null by the time
    // a command is run.
    operations.runCommand = [service = QPointer(window.service)](QString line, double timeoutSeconds) {
        return CoreCommandOperations::runForOutput(service, std::move(line), timeoutSeconds);
    };
    operations.loadAvailableAgents = [dashboard] { dashboard->loadAvailableAgents(); };
    operations.availableAgents = [navigation] { return navigation->availableAgents(); };
    // Shown and collapsed are separate flags, so opening the panel sets both. It captures the
    // window state, which has to be made before this host.
    const auto showPanel = [state = window.windowState] {
        state->setShowCollabPanel(true);
        state->setCollabPanelCollapsed(false);
    };
    return new CollabEngineHost(window.chat, std::move(operations), showPanel, dashboard);
}

ChatRewind *makeRewind(const DashboardWindow &window)
{
    ChatSessionNavigator *sessions = window.sessions;
    ChatRewindOperations operations;
    operations.chat = window.chat;
    // The selection is read through the navigator whenever the rewind asks, so it follows the user
    // from chat to chat instead of staying with the one open at startup.
    operations.selectedAgentId = [sessions] { return sessions->selectedAgentId(); };
    operations.selectedSessionId = [sessions](const QString &agentId) { return sessions->selectedSessionId(agentId); };
    operations.activeProjectId = [sessions](const QString &agentId) { return sessions->openChatProjectId(agentId); };
    operations.abortRun = [gateway = QPointer(window.gateway)](QString sessionKey) {
        return abortGatewayRun(gateway, std::move(sessionKey));
    };
    return new ChatRewind(std::move(operations), window.dashboard);
}

SelectedChatTimeline *makeChatTimeline(const DashboardWindow &window)
{
    // The timeline reads the chat controller's own runtime and task state, so the chat must be
    // made first.
    ChatViewModel *chat = window.chat;
    return new SelectedChatTimeline(
        window.navigation->state(), chat->runtimeState(), chat->taskState(),
        [](const QString &agentId) { return AgentWorkspaceLocator::effective(agentId); }, window.dashboard);
}

// The collaboration host is made after the navigator; `collab` holds it once made.
ChatSessionNavigator *makeSessionNavigator(const DashboardWindow &window,
                                           std::shared_ptr<QPointer<CollabEngineHost>> collab)
{
    DashboardViewModel *dashboard = window.dashboard;
    ChatSessionNavigatorOperations operations;
    operations.composer = window.composer;
    operations.notices = dashboard;
    // The navigator is built before the host, so it gets the shared pointer and not the host
    // itself. The answer is null until makeDashboardWindow fills that pointer, and null again once
    // the host is destroyed.
    operations.collabEngine = [collab]() -> CollabRoutingSource * { return *collab ? (*collab)->engine() : nullptr; };
    operations.showChatPage = [dashboard] { dashboard->selectTab(DashboardTab::Chat); };
    return new ChatSessionNavigator(window.navigation, std::move(operations), dashboard);
}

ProjectFolders *makeProjects(DashboardViewModel *dashboard, ChatSessionNavigator *sessions)
{
    ProjectFolderOperations operations;
    // The folders work on the navigator's own state and store, not on copies. Changes made there
    // are followed by sessionsChanged, which has the navigator rebuild its mirror of the sessions.
    operations.navigation = sessions->state();
    operations.store = sessions->store();
    operations.sessionsChanged = [sessions] { sessions->rebuildSessionsMirror(); };
    operations.startChat = [sessions](const QString &agentId, const QString &projectId) {
        sessions->createNewSession(agentId, projectId);
    };
    // The project comes first here and the agent second, the reverse of startChat above. Both are
    // strings, so the compiler would not notice them swapped.
    operations.forgetChats = [sessions](const QString &projectId, const QString &agentId) {
        sessions->forgetProjectChats(projectId, agentId);
    };
    operations.agentName = [sessions](const QString &agentId) { return sessions->agentDisplayName(agentId); };
    operations.log = [dashboard](const QString &line) { dashboard->logChat(line); };
    operations.showSuccess = [dashboard](const QString &message) { dashboard->showSuccessMessage(message); };
    operations.showError = [dashboard](const QString &message) { dashboard->showErrorMessage(message); };
    return new ProjectFolders(std::move(operations), dashboard);
}

// The agent settings panel edits the selected agent with the models and agents the window knows.
SelectedAgentSettings *makeSelectedAgent(const DashboardWindow &window)
{
    DashboardViewModel *dashboard = window.dashboard;
    CoreModelTable *table = window.models;
    SessionNavigationState *navigation = window.navigation->state();
    // The callbacks are matched by position. The second and the last both take one string, the
    // agent id to select and the error to show, so keep their order when adding another.
    auto *selected = new SelectedAgentSettings({[navigation] { return navigation->selectedAgentId(); },
                                                [navigation](const QString &agentId) { navigation->setSelectedAgentId(agentId); },
                                                [dashboard] { dashboard->loadAvailableAgents(); },
                                                [table] { table->loadModelsForSettings(); },
                                                [dashboard](const QString &message) { dashboard->showErrorMessage(message); }},
                                               dashboard);
    AgentSettingsEditor *editor = selected->editor();
    ModelSettingsViewModel *models = table->state();
    QObject::connect(navigation, &SessionNavigationState::availableAgentsChanged, editor,
                     [navigation, editor] { editor->setAvailableAgents(navigation->availableAgents()); });
    QObject::connect(models, &ModelSettingsViewModel::availableModelsChanged, editor,
                     [editor, models] { editor->setAvailableModels(models->availableModelsForSettings()); });
    // Agents and models may have arrived before the connections above, so the editor is given the
    // present lists once.
    editor->setAvailableAgents(navigation->availableAgents());
    editor->setAvailableModels(models->availableModelsForSettings());
    return selected;
}

// The sidebar's create sheet keeps a model of its own beside the agents page's.
SubAgentsPageModel *makeCreateAgentSheet(const DashboardWindow &window)
{
    auto *agents = new SubAgentsViewModel(
        window.service, [](const QString &agentId) { return AgentWorkspaceLocator::resolve(agentId); },
        DashboardViewModel::internalAgentIds);
    return new SubAgentsPageModel(agents, window.dashboard);
}

} // namespace

DashboardWindow makeDashboardWindow(OrvaneService *service, AppSettingsManager *settings, QObject *parent)
{
    const DashboardViewModel::WindowParts made = windowParts(settings);
    DashboardWindow window;
    // Nearly everything below takes the dashboard as its parent or its place for notices, so it
    // comes before them.
    window.dashboard = new DashboardViewModel(service, settings, made, parent);
    window.service = service;
    window.settings = settings;
    window.composer = made.composer;
    window.navigation = made.navigation;
    window.gateway = made.gateway;
    window.sleepMonitor = made.sleepMonitor;
    connectComposerToNavigation(window.composer, window.navigation->state());
    window.presets = std::make_shared<ProviderPresetManager>();
    DashboardViewModel *dashboard = window.dashboard;
    // Reads the dashboard and the service out of the window, so both fields must be set by now.
    const CoreCommandOperations core = coreCommandOperations(window);
    auto collab = std::make_shared<QPointer<CollabEngineHost>>();
    window.sessions = makeSessionNavigator(window, collab);
    window.chat = new ChatViewModel({window.sessions, window.sessions->files(), dashboard, window.composer}, nullptr,
                                    nullptr, nullptr, nullptr, dashboard);
    // Closes a circle: the chat controller takes the navigator in its constructor, and so the
    // navigator can learn of the chat only afterwards.
    window.sessions->attachChat(window.chat);
    window.projects = makeProjects(dashboard, window.sessions);
    window.models = makeModelTable(window, core);
    connectComposerToModels(window.composer, window.models->state());
    window.sessionsSummary = new SessionsSummaryLoader(core, dashboard);
    window.accounts = new AccountManagers(dashboard);
    // The model table gets whichever membership is current when the signal arrives. Nothing is
    // passed on here at connect time.
    QObject::connect(window.accounts, &AccountManagers::membershipChanged, window.models,
                     [accounts = window.accounts, models = window.models] {
                         models->setMembershipManager(accounts->membership());
                     });
    // Comes after the summary loader and the account managers, whose pointers the monitor's
    // callbacks copy.
    window.budgets = makeBudgets(window);
    window.skills = makeWindowSkills(core, dashboard);
    window.windowState = new DashboardWindowState(dashboard, window.navigation->state(), window.chat->runtimeState());
    // Needs the chat and the window state. Storing the host in the shared pointer straight
    // afterwards is what makes the navigator's collabEngine callback start to answer.
    window.collab = makeCollabHost(window);
    *collab = window.collab;
    window.rewind = makeRewind(window);
    window.marketplace = new MarketplaceViewModel(service, &MarketplaceCatalog::shared,
                                                  [dashboard] { dashboard->loadAvailableAgents(); }, dashboard);
    window.selectedAgent = makeSelectedAgent(window);
    window.createAgentSheet = makeCreateAgentSheet(window);
    window.chatTimeline = makeChatTimeline(window);
    // Everything in this list must exist by now, since the dashboard is given the pointers as they
    // stand.
    dashboard->attach({window.models, window.budgets, window.accounts, window.windowState, window.collab, window.rewind,
                       window.selectedAgent, window.sessions, window.chat, window.projects});
    // Asked for only after the composer and the selected agent's editor are connected, so the
    // change this refresh may report reaches both.
    window.models->refreshAvailableModelsForCurrentProvider();
    window.sessionDetails = new SessionDetailsPanelModel(sessionDetailsSources(window), dashboard);
    // The dashboard owns them, so they outlive the sidebar's rows at teardown.
    window.sidebarState = new DashboardSidebarState(dashboard);
    // Sources and targets are copies of the window's fields, so they are taken near the end, when
    // the parts they name are set. Both objects get theirs before the view state is built over
    // them.
    window.sidebarState->setSources(sidebarStateSources(window));
    window.sidebarActions = new DashboardSidebarActions(dashboard);
    window.sidebarActions->setTargets(sidebarActionTargets(window));
    window.sidebarViewState = new SidebarViewState(window.sidebarState, window.sidebarActions, dashboard);
    return window;
}

// The window must already have its chat, which is dereferenced here for its task state. The
// sidebar's state gets the navigation view model itself, while the actions below get only its
// state.
DashboardSidebarState::Sources sidebarStateSources(const DashboardWindow &window)
{
    return {window.dashboard, window.navigation, window.sessions, window.chat->taskState(),
            window.service, window.budgets, window.accounts};
}

DashboardSidebarActions::Targets sidebarActionTargets(const DashboardWindow &window)
{
    return {window.dashboard, window.navigation->state(), window.sessions, window.projects,
            window.windowState, window.service, window.budgets, window.accounts};
}

// Needs both navigation and chat to be set, as it reads a state object out of each. The other
// parts are passed as plain pointers, matched by position.
SessionDetailsPanelModel::Sources sessionDetailsSources(const DashboardWindow &window)
{
    return {window.dashboard, window.navigation->state(), window.chat->runtimeState(), window.sessions,
            window.models, window.selectedAgent, window.skills, window.service};
}
