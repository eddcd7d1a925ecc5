#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Gateway/GatewayConnectionState.h"
#include "Features/Agents/Core/AgentDirectory.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Agents/Marketplace/MarketplaceViewModel.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Collab/Commander/CommanderAgent.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Budget/Services/BudgetMonitor.h"
#include "Features/Collab/ViewModels/CollabEngineHost.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Features/Dashboard/DashboardLogs.h"
#include "Features/Dashboard/SystemSleepMonitor.h"
#include "Localization/I18n.h"
#include "Features/Sessions/Services/ChatSessionFilePort.h"
#include "Features/Sessions/Services/ChatSessionListActions.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/SessionPersistence/ActiveSession.h"
#include "Features/Sessions/SessionPersistence/ChatSessionPersistence.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/Transcripts/ChatRewind.h"
#include "Features/Sessions/ViewModels/SelectedChatTimeline.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Settings/ProviderModels/Services/ModelChoices.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/Services/CoreModelTable.h"
#include "Features/Settings/Shortcut/SettingsShortcutPreload.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Features/Status/Services/SessionsSummaryLoader.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Features/Workspace/ProjectFolders.h"
#include "Platform/HomeDirectory.h"
#include "Shared/Models/AppSettingsManager.h"
#include "Shared/Models/ProviderPresetManager.h"

#include <QTimer>

namespace {

QTimer *singleShotTimer(QObject *owner, int intervalMs)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(intervalMs);
    return timer;
}

QCoro::Task<std::optional<SessionsSummary>> loadedSummary(QPointer<SessionsSummaryLoader> loader)
{
    if (!loader)
        co_return std::nullopt;
    co_await loader->load();
    co_return loader ? loader->summary()->sessionsSummary() : std::nullopt;
}

QCoro::Task<> refreshKeysBilling(QPointer<MembershipManager> membership)
{
    if (membership)
        co_await membership->fetchKeysBilling();
}

QCoro::Task<> abortGatewayRun(QPointer<GatewayClient> gateway, QString sessionKey)
{
    if (gateway)
        co_await gateway->abortChat(std::move(sessionKey));
}

} // namespace

DashboardViewModel::DashboardViewModel(OrvaneService *orvaneService, AppSettingsManager *settings,
                                       QObject *systemEnvironment, CommandExecutor *commandExecutor, QObject *parent)
    : QObject(parent)
    , m_composerState(new ChatComposerState(this))
    , m_sessionNavigationViewModel(new SessionNavigationViewModel(nullptr, nullptr, this))
    , m_sessionFiles(std::make_unique<ChatSessionFilePort>(m_sessionNavigationViewModel->chatSessionStore(),
                                                           [this](const QUuid &id) { return sessionMetadata(id); }))
    , m_chatViewModel(new ChatViewModel({this, m_sessionFiles.get(), this, m_composerState}, nullptr, nullptr, nullptr,
                                        nullptr, this))
    , m_orvaneService(orvaneService)
    , m_settings(settings)
    , m_systemEnvironment(systemEnvironment)
    , m_commandExecutor(commandExecutor)
    , m_presetManager(std::make_shared<ProviderPresetManager>())
    , m_errorToastTimer(singleShotTimer(this, m_timings.errorToastMs))
    , m_successToastTimer(singleShotTimer(this, m_timings.successToastMs))
{
    const AppSettings &current = m_settings->settings();
    m_gatewayClient = new GatewayClient(current.gatewayPort, current.gatewayAuthToken, &GatewayClient::configuredCredentials, this);
    m_models = new CoreModelTable(m_settings, m_presetManager,
                                  {coreCommands(), [this](bool busy) { setIsPerformingAction(busy); },
                                   [this] { return selectedAgentModel(); }, [this] { ensureActiveComposerModel(); }},
                                  this);
    m_composerState->setDefaultModelId(m_models->state()->modelOverview().defaultModel);
    m_sessionsSummary = new SessionsSummaryLoader(coreCommands(), this);
    m_budgets = new BudgetMonitor({[summary = QPointer(m_sessionsSummary)] { return loadedSummary(summary); },
                                   [this] { return m_settings->settings().configuredModels; },
                                   [this] { return refreshKeysBilling(membershipManager()); }},
                                  this);
    m_collab = new CollabEngineHost(m_chatViewModel, collabOperations(), [this] { showCollabPanel(); }, this);
    m_rewind = new ChatRewind(rewindOperations(), this);
    m_persistence = new ChatSessionPersistence(persistenceOperations(), this);
    m_sessionList = new ChatSessionListActions(sessionListOperations(), this);
    m_projects = new ProjectFolders(projectOperations(), this);
    m_rewind->setTimings({m_timings.rewindSettleMs, m_timings.rewindRunEndTimeoutMs});
    m_marketplace = new MarketplaceViewModel(m_orvaneService, &MarketplaceCatalog::shared,
                                             [this] { loadAvailableAgents(); }, this);
    setUpAgentSettings();
    wireChildren();
    m_models->refreshAvailableModelsForCurrentProvider();
}

DashboardViewModel::~DashboardViewModel()
{
    updateActivityAssertion(false);
    // The service keeps running; only the watching of it ends with the window's state.
    if (m_orvaneService)
        m_orvaneService->stopMonitoring();
    m_gatewayClient->disconnect();
}

void DashboardViewModel::setTimings(const Timings &timings)
{
    m_timings = timings;
    m_errorToastTimer->setInterval(timings.errorToastMs);
    m_successToastTimer->setInterval(timings.successToastMs);
    m_persistence->setTimings({timings.conversationDebounceMs, timings.sessionSaveDelaySeconds});
    m_rewind->setTimings({timings.rewindSettleMs, timings.rewindRunEndTimeoutMs});
}

void DashboardViewModel::wireChildren()
{
    connect(m_errorToastTimer, &QTimer::timeout, this, [this] {
        m_showError = false;
        Q_EMIT toastsChanged();
    });
    connect(m_successToastTimer, &QTimer::timeout, this, [this] {
        m_showSuccess = false;
        Q_EMIT toastsChanged();
    });

    taskState()->onRunReachedTerminal = [self = QPointer(this)](const QUuid &sessionId) {
        if (self)
            self->markUnreadIfOutOfSight(sessionId);
    };

    // Change forwarding, one event-loop pass after the child's own notice.
    const auto forward = [this] { Q_EMIT changed(); };
    connect(m_orvaneService, &OrvaneService::statusChanged, this, forward, Qt::QueuedConnection);
    connect(m_settings, &AppSettingsManager::settingsChanged, this, forward, Qt::QueuedConnection);
    connect(m_sessionNavigationViewModel, &SessionNavigationViewModel::changed, this, forward, Qt::QueuedConnection);
    ModelSettingsViewModel *models = m_models->state();
    connect(models, &ModelSettingsViewModel::modelOverviewChanged, this,
            [this, models] { m_composerState->setDefaultModelId(models->modelOverview().defaultModel); });
    connect(m_composerState, &ChatComposerState::changed, this, &DashboardViewModel::composerChanged);
    // The composer's model panel offers the groups the model settings know.
    const auto feedComposerModelGroups = [this, models] {
        QList<ComposerModelGroup> groups;
        for (const ProviderModelGroup &group : models->availableModelGroups())
            groups.append({group.providerKey, group.displayName, group.models});
        m_composerState->draft()->setModelGroups(groups);
    };
    connect(models, &ModelSettingsViewModel::availableModelsChanged, this, feedComposerModelGroups);
    feedComposerModelGroups();
    // The composer mentions the sidebar's agents and drops the queues of chats no list shows any more.
    connect(sessionState(), &SessionNavigationState::availableAgentsChanged, this,
            [this] { m_composerState->draft()->setAvailableAgents(sessionState()->availableAgents()); });
    const auto pruneComposerQueues = [this] {
        ChatComposerDraft *draft = m_composerState->draft();
        // With nothing queued there is nothing to prune, and the ids of
        // thousands of listed chats are not gathered.
        if (draft->pending().bySession().isEmpty())
            return;
        draft->setExistingSessionIds(sessionState()->listedSessionIds());
    };
    connect(sessionState(), &SessionNavigationState::sessionsByAgentChanged, this, pruneComposerQueues);
    connect(sessionState(), &SessionNavigationState::projectSessionsByAgentChanged, this, pruneComposerQueues);

    GatewayConnectionState lastConnection = m_gatewayClient->connectionState();
    connect(m_gatewayClient, &GatewayClient::connectionStateChanged, this,
            [this, lastConnection](const GatewayConnectionState &state) mutable {
                if (state == lastConnection)
                    return;
                lastConnection = state;
                m_chatViewModel->handleGatewayConnectionState(state);
            },
            Qt::QueuedConnection);

    if (m_orvaneService->status() == ServiceStatus::Running)
        m_gatewayClient->connect();
    connect(m_orvaneService, &OrvaneService::statusChanged, this, &DashboardViewModel::followServiceStatus,
            Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &DashboardViewModel::followServiceStatus, Qt::QueuedConnection);

    m_projects->load();

    const auto loadSelectedAgent = [this] {
        m_persistence->ensureMessagesLoaded(selectedAgentId());
        m_chatViewModel->recomputeIsSendingMessage();
    };
    connect(sessionState(), &SessionNavigationState::selectedAgentIdChanged, this, loadSelectedAgent,
            Qt::QueuedConnection);
    connect(taskState(), &TaskActivityState::runsByMessageIdChanged, this, loadSelectedAgent, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, loadSelectedAgent, Qt::QueuedConnection);

    connect(taskState(), &TaskActivityState::runsByMessageIdChanged, this,
            [this] { updateActivityAssertion(taskState()->hasLiveRun()); }, Qt::QueuedConnection);

    m_sleepMonitor = new SystemSleepMonitor(this);
    connect(m_sleepMonitor, &SystemSleepMonitor::willSleep, this, &DashboardViewModel::handleSystemWillSleep);
    connect(m_sleepMonitor, &SystemSleepMonitor::didWake, this, &DashboardViewModel::handleSystemDidWake);

    m_chatTimeline = new SelectedChatTimeline(
        sessionState(), chatState(), taskState(),
        [](const QString &agentId) { return AgentWorkspaceLocator::effective(agentId); }, this);
    m_chatViewModel->setInjectedGateway(m_gatewayClient);
    // With thousands of chats the store's first read outlasts the window's
    // loading: the lists fill when it lands instead of holding the window back.
    restoreSessionsOnceIndexed();
}

// ---- Child objects ----

OrvaneService *DashboardViewModel::orvaneService() const
{
    return m_orvaneService;
}

SessionNavigationState *DashboardViewModel::sessionState() const
{
    return m_sessionNavigationViewModel->state();
}

ChatSessionStore *DashboardViewModel::chatSessionStore() const
{
    return m_sessionNavigationViewModel->chatSessionStore();
}

ChatRuntimeState *DashboardViewModel::chatState() const
{
    return m_chatViewModel->runtimeState();
}

TaskActivityState *DashboardViewModel::taskState() const
{
    return m_chatViewModel->taskState();
}

MembershipManager *DashboardViewModel::membershipManager() const
{
    return qobject_cast<MembershipManager *>(m_membershipManager.data());
}

void DashboardViewModel::setMembershipManager(MembershipManager *manager)
{
    if (m_membershipManager == manager)
        return;
    m_membershipManager = manager;
    m_models->setMembershipManager(manager);
    Q_EMIT membershipManagerChanged();
}

AuthManager *DashboardViewModel::authManager() const
{
    return m_authManager;
}

void DashboardViewModel::setAuthManager(AuthManager *manager)
{
    if (m_authManager == manager)
        return;
    m_authManager = manager;
    Q_EMIT authManagerChanged();
}

void DashboardViewModel::preloadSettingsShortcutData()
{
    SettingsShortcutPreload::run(m_budgets, membershipManager(), m_authManager);
}

// ---- Window state ----

void DashboardViewModel::selectTab(DashboardTab tab)
{
    if (m_selectedTab == tab)
        return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
}

bool DashboardViewModel::consumeSuppressNextSessionSwitchBottomScroll()
{
    return std::exchange(m_shouldSuppressNextSessionSwitchBottomScroll, false);
}

// ---- Gateway client ----

DashboardViewModel::GatewayFollowAction DashboardViewModel::gatewayFollowAction(ServiceStatus status,
                                                                                const GatewayConnectionState &connection)
{
    if (status != ServiceStatus::Running)
        return GatewayFollowAction::disconnect;
    using Kind = GatewayConnectionState::Kind;
    const bool idle = connection.kind == Kind::disconnected || connection.kind == Kind::recoveryExhausted;
    return idle ? GatewayFollowAction::connect : GatewayFollowAction::none;
}

void DashboardViewModel::followServiceStatus()
{
    switch (gatewayFollowAction(m_orvaneService->status(), m_gatewayClient->connectionState())) {
    case GatewayFollowAction::connect:
        m_gatewayClient->connect();
        break;
    case GatewayFollowAction::disconnect:
        m_gatewayClient->disconnect();
        break;
    case GatewayFollowAction::none:
        break;
    }
}

// ---- Runs out of sight, activity, sleep and wake ----

void DashboardViewModel::markUnreadIfOutOfSight(const QUuid &sessionId)
{
    if (m_selectedTab == DashboardTab::Chat && selectedSessionId(selectedAgentId()) == sessionId)
        return;
    SessionIdSet unread = sessionState()->unreadSessionIds();
    unread.insert(sessionId);
    sessionState()->setUnreadSessionIds(unread);
}

// Desktop Linux has no App Nap; what remains is the record of when a reply
// needs the process awake, for the log.
void DashboardViewModel::updateActivityAssertion(bool active)
{
    if (active == m_activityAssertionHeld)
        return;
    m_activityAssertionHeld = active;
    dashboardChatLog().info(active ? QStringLiteral("app_nap_suppression_engaged")
                                   : QStringLiteral("app_nap_suppression_released"),
                            {{QStringLiteral("reason"), QStringLiteral("streaming_chat_response")}});
}

void DashboardViewModel::handleSystemWillSleep()
{
    dashboardChatLog().info(QStringLiteral("system_will_sleep"), {{QStringLiteral("action"), QStringLiteral("flush")}});
    for (const QString &agentId : chatState()->chatMessagesByAgent().keys())
        m_persistence->flushActiveSession(agentId);
}

void DashboardViewModel::handleSystemDidWake()
{
    dashboardChatLog().info(QStringLiteral("system_did_wake"), {{QStringLiteral("action"), QStringLiteral("reconnect")}});
    if (taskState()->foregroundTaskIds().isEmpty() && taskState()->backgroundTaskIds().isEmpty())
        return;
    m_gatewayClient->disconnect();
    m_gatewayClient->connect();
}

// ---- The chat controller's view of the dashboard ----

QString DashboardViewModel::selectedAgentId() const
{
    return sessionState()->selectedAgentId();
}

void DashboardViewModel::setSelectedAgentId(const QString &agentId)
{
    sessionState()->setSelectedAgentId(agentId);
}

std::optional<QUuid> DashboardViewModel::selectedSessionId(const QString &agentId) const
{
    const SelectedSessionIdByAgent selected = sessionState()->selectedSessionIdByAgent();
    const auto it = selected.constFind(agentId);
    return it == selected.cend() ? std::nullopt : std::optional(*it);
}

// The chat a turn is sent into: the one the chat page shows, a new one when it shows none.
std::optional<QUuid> DashboardViewModel::ensureActiveSessionId(const QString &agentId,
                                                               const QList<ChatMessage> &seedMessages)
{
    return ActiveSession::ensureActiveSessionId(agentId, seedMessages, activeProjectIdForAgent(agentId),
                                                *sessionState(), *chatSessionStore(),
                                                ActiveSession::StoredChats::Ignore);
}

QUuid DashboardViewModel::activeSessionIdForSave(const QString &agentId, const QList<ChatMessage> &seedMessages)
{
    return ActiveSession::ensureActiveSessionId(agentId, seedMessages, activeProjectIdForAgent(agentId),
                                                *sessionState(), *chatSessionStore());
}

QString DashboardViewModel::agentDisplayName(const QString &agentId) const
{
    for (const AgentOption &agent : sessionState()->availableAgents()) {
        if (agent.id == agentId)
            return agent.name;
    }
    return agentId;
}

std::optional<QString> DashboardViewModel::activeProjectIdByAgent(const QString &agentId) const
{
    return m_activeProjectIdByAgent.value(agentId);
}

std::optional<ChatProjectRecord> DashboardViewModel::project(const QString &projectId) const
{
    const auto projects = sessionState()->projectsById();
    const auto it = projects.constFind(projectId);
    if (it == projects.cend())
        return std::nullopt;
    return ChatProjectRecord{it->id, it->displayName, it->rootPath};
}

QString DashboardViewModel::localizedText(const QString &key)
{
    return I18n::t(key);
}

void DashboardViewModel::setSkillsViewModel(SkillsViewModel *skills)
{
    if (m_skillsViewModel == skills)
        return;
    m_skillsViewModel = skills;
    Q_EMIT skillsViewModelChanged();
}

CoreCommandOperations DashboardViewModel::coreCommands()
{
    CoreCommandOperations core;
    core.runCommand = [service = m_orvaneService](QString command, double timeoutSeconds) {
        return CoreCommandOperations::run(service, std::move(command), timeoutSeconds);
    };
    core.showSuccess = [this](const QString &message) { showSuccessMessage(message); };
    core.showError = [this](const QString &message) { showErrorMessage(message); };
    return core;
}

CollabOperations DashboardViewModel::collabOperations()
{
    CollabOperations operations;
    operations.runCommand = [service = m_orvaneService](QString line, double timeoutSeconds) {
        return CoreCommandOperations::runForOutput(service, std::move(line), timeoutSeconds);
    };
    operations.loadAvailableAgents = [this] { loadAvailableAgents(); };
    operations.availableAgents = [this] { return sessionState()->availableAgents(); };
    return operations;
}

ChatSessionListOperations DashboardViewModel::sessionListOperations()
{
    ChatSessionListOperations operations;
    operations.store = chatSessionStore();
    operations.state = sessionState();
    operations.agentOf = [this](const QUuid &sessionId) {
        const auto metadata = sessionMetadata(sessionId);
        return metadata ? metadata->agentId : selectedAgentId();
    };
    operations.selectedSessionId = [this](const QString &agentId) { return selectedSessionId(agentId); };
    operations.cancelRuns = [this](const QUuid &sessionId) { cancelTasks(sessionId); };
    operations.deleted = [this](const QUuid &sessionId, const QString &agentId, bool wasActive) {
        chatState()->removeInactiveSession(sessionId);
        if (m_pendingSessionMetadataByAgent.value(agentId).id == sessionId)
            m_pendingSessionMetadataByAgent.remove(agentId);
        if (wasActive) {
            m_shouldSuppressNextSessionSwitchBottomScroll = true;
            promoteNextSession(agentId, m_activeProjectIdByAgent.value(agentId));
        }
        rebuildSessionsMirror();
        m_chatViewModel->recomputeIsSendingMessage();
    };
    operations.promoteNext = [this](const QString &agentId) {
        promoteNextSession(agentId, m_activeProjectIdByAgent.value(agentId));
    };
    operations.listsChanged = [this] { rebuildSessionsMirror(); };
    operations.showError = [this](const QString &message) { showErrorMessage(message); };
    return operations;
}

ChatRewindOperations DashboardViewModel::rewindOperations()
{
    ChatRewindOperations operations;
    operations.chat = m_chatViewModel;
    operations.selectedAgentId = [this] { return selectedAgentId(); };
    operations.selectedSessionId = [this](const QString &agentId) { return selectedSessionId(agentId); };
    operations.activeProjectId = [this](const QString &agentId) { return activeProjectIdForAgent(agentId); };
    operations.abortRun = [this](QString sessionKey) { return abortGatewayRun(m_gatewayClient, std::move(sessionKey)); };
    return operations;
}

std::optional<QString> DashboardViewModel::selectedAgentModel() const
{
    const SessionNavigationState *navigation = sessionState();
    for (const AgentOption &agent : navigation->availableAgents()) {
        if (agent.id == navigation->selectedAgentId())
            return agent.model;
    }
    return std::nullopt;
}

void DashboardViewModel::ensureActiveComposerModel()
{
    const ModelSettingsViewModel *models = m_models->state();
    const std::optional<QString> choice =
        ModelChoices::composerDefaultChoice(m_composerState->activeComposerModel(), models->modelOverview().defaultModel,
                                            models->availableModelGroups(), models->availableModelsForSettings());
    if (choice)
        m_composerState->setActiveComposerModel(*choice);
}

// The commander is kept in the configuration before the list is read.
void DashboardViewModel::loadAvailableAgents()
{
    const QString previouslySelected = selectedAgentId();
    CommanderAgent::registerInConfig(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")),
                                     HomeDirectory::orvaneDirectory());
    const AgentDirectory::Listing listing = AgentDirectory::load(internalAgentIds);
    if (listing.hasAgentsSection)
        m_models->state()->setMaxConcurrentTasks(
            listing.maxConcurrentTasks.value_or(ModelSettingsViewModel::defaultMaxConcurrentTasks));
    const bool stillListed = std::any_of(listing.agents.cbegin(), listing.agents.cend(),
                                         [&](const AgentOption &agent) { return agent.id == previouslySelected; });
    sessionState()->setAvailableAgents(listing.agents);
    sessionState()->setSelectedAgentId(stillListed ? previouslySelected : QStringLiteral("main"));
}
