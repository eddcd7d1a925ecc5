#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Auth/MembershipManager.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Gateway/GatewayConnectionState.h"
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Agents/Marketplace/MarketplaceViewModel.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Transcripts/GatewayTranscriptRehydrate.h"
#include "Features/Dashboard/DashboardLogs.h"
#include "Features/Dashboard/SystemSleepMonitor.h"
#include "Localization/I18n.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/SessionPersistence/ActiveSession.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Skills/ViewModels/SkillsViewModel.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Platform/HomeDirectory.h"
#include "Shared/Models/AppSettingsManager.h"
#include "Shared/Models/ProviderPresetManager.h"

#include <QFile>
#include <QJsonDocument>
#include <QTimer>

namespace {

QTimer *singleShotTimer(QObject *owner, int intervalMs)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(intervalMs);
    return timer;
}

// Every chat some navigation list still shows, or that is an agent's selected chat.
QSet<QUuid> listedSessionIds(const SessionNavigationState &state)
{
    QSet<QUuid> ids;
    for (const QUuid &id : state.selectedSessionIdByAgent())
        ids.insert(id);
    for (const QList<ChatSessionMetadata> &sessions : state.sessionsByAgent()) {
        for (const ChatSessionMetadata &session : sessions)
            ids.insert(session.id);
    }
    for (const ChatSessionMetadata &session : state.pinnedSessions())
        ids.insert(session.id);
    for (const QList<ProjectSessionGroup> &groups : state.projectSessionsByAgent()) {
        for (const ProjectSessionGroup &group : groups) {
            for (const ChatSessionMetadata &session : group.sessions)
                ids.insert(session.id);
        }
    }
    return ids;
}

} // namespace

DashboardViewModel::DashboardViewModel(OrvaneService *orvaneService, AppSettingsManager *settings,
                                       QObject *systemEnvironment, CommandExecutor *commandExecutor, QObject *parent)
    : QObject(parent)
    , m_composerState(new ChatComposerState(this))
    , m_chatViewModel(new ChatViewModel({this, this, this, m_composerState}, nullptr, nullptr, nullptr, nullptr, this))
    , m_sessionNavigationViewModel(new SessionNavigationViewModel(nullptr, nullptr, this))
    , m_modelSettingsViewModel(new ModelSettingsViewModel(this))
    , m_orvaneService(orvaneService)
    , m_settings(settings)
    , m_systemEnvironment(systemEnvironment)
    , m_commandExecutor(commandExecutor)
    , m_presetManager(std::make_shared<ProviderPresetManager>())
    , m_errorToastTimer(singleShotTimer(this, m_timings.errorToastMs))
    , m_successToastTimer(singleShotTimer(this, m_timings.successToastMs))
    , m_activeConversationDebounce(singleShotTimer(this, m_timings.conversationDebounceMs))
    , m_inactiveConversationDebounce(singleShotTimer(this, m_timings.conversationDebounceMs))
{
    const AppSettings &current = m_settings->settings();
    m_gatewayClient = new GatewayClient(current.gatewayPort, current.gatewayAuthToken, &gatewayCredentials, this);
    m_composerState->setDefaultModelId(m_modelSettingsViewModel->modelOverview().defaultModel);
    m_statusSummaryViewModel = new StatusSummaryViewModel(this);
    m_budgetService = new BudgetService(this);
    m_marketplace = new MarketplaceViewModel(m_orvaneService, &MarketplaceCatalog::shared,
                                             [this] { loadAvailableAgents(); }, this);
    setUpAgentSettings();
    wireChildren();
    refreshAvailableModelsForCurrentProvider();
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
    m_activeConversationDebounce->setInterval(timings.conversationDebounceMs);
    m_inactiveConversationDebounce->setInterval(timings.conversationDebounceMs);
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
    connect(m_modelSettingsViewModel, &ModelSettingsViewModel::modelOverviewChanged, this, [this] {
        m_composerState->setDefaultModelId(m_modelSettingsViewModel->modelOverview().defaultModel);
    });
    connect(m_composerState, &ChatComposerState::changed, this, &DashboardViewModel::composerChanged);
    // The composer's model panel offers the groups the model settings know.
    const auto feedComposerModelGroups = [this] {
        QList<ComposerModelGroup> groups;
        for (const ProviderModelGroup &group : m_modelSettingsViewModel->availableModelGroups())
            groups.append({group.providerKey, group.displayName, group.models});
        m_composerState->draft()->setModelGroups(groups);
    };
    connect(m_modelSettingsViewModel, &ModelSettingsViewModel::availableModelsChanged, this, feedComposerModelGroups);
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
        draft->setExistingSessionIds(listedSessionIds(*sessionState()));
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

    loadProjectRegistry();

    ChatRuntimeState *runtime = chatState();
    connect(runtime, &ChatRuntimeState::chatMessagesByAgentChanged, m_activeConversationDebounce,
            qOverload<>(&QTimer::start));
    connect(m_activeConversationDebounce, &QTimer::timeout, this,
            [this] { persistChangedSessions(chatState()->chatMessagesByAgent()); });
    connect(runtime, &ChatRuntimeState::chatMessagesByInactiveSessionChanged, m_inactiveConversationDebounce,
            qOverload<>(&QTimer::start));
    connect(m_inactiveConversationDebounce, &QTimer::timeout, this,
            [this] { persistInactiveSessions(chatState()->chatMessagesByInactiveSession()); });

    const auto loadSelectedAgent = [this] {
        ensureMessagesLoaded(selectedAgentId());
        m_chatViewModel->recomputeIsSendingMessage();
    };
    connect(sessionState(), &SessionNavigationState::selectedAgentIdChanged, this, loadSelectedAgent,
            Qt::QueuedConnection);
    connect(taskState(), &TaskActivityState::runsByMessageIdChanged, this, loadSelectedAgent, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, loadSelectedAgent, Qt::QueuedConnection);

    connect(taskState(), &TaskActivityState::runsByMessageIdChanged, this,
            [this] { updateActivityAssertion(hasActiveRun(*taskState())); }, Qt::QueuedConnection);

    m_sleepMonitor = new SystemSleepMonitor(this);
    connect(m_sleepMonitor, &SystemSleepMonitor::willSleep, this, &DashboardViewModel::handleSystemWillSleep);
    connect(m_sleepMonitor, &SystemSleepMonitor::didWake, this, &DashboardViewModel::handleSystemDidWake);

    setUpTimeline();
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
    if (auto *previous = membershipManager())
        disconnect(previous, &MembershipManager::profileSynced, this, nullptr);
    m_membershipManager = manager;
    Q_EMIT membershipManagerChanged();
    if (!manager)
        return;
    // The hosted models the plan allows may have changed with the profile.
    connect(manager, &MembershipManager::profileSynced, this, [this] {
        refreshAvailableModelsForCurrentProvider();
        loadModelsForSettings();
    });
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

GatewayClient::Credentials DashboardViewModel::gatewayCredentials()
{
    GatewayClient::Credentials credentials{GatewayClient::defaultPort, QString()};
    QFile file(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")));
    if (!file.open(QIODevice::ReadOnly))
        return credentials;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonValue gateway = document.object().value(QLatin1String("gateway"));
    if (!document.isObject() || !gateway.isObject())
        return credentials;
    const QJsonValue port = gateway.toObject().value(QLatin1String("port"));
    if (port.isDouble() && port.toDouble() == double(port.toInteger()))
        credentials.port = int(port.toInteger());
    const QJsonValue auth = gateway.toObject().value(QLatin1String("auth"));
    const QJsonValue token = auth.toObject().value(QLatin1String("token"));
    if (auth.isObject() && token.isString())
        credentials.token = token.toString();
    return credentials;
}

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

bool DashboardViewModel::hasActiveRun(const TaskActivityState &tasks)
{
    using Case = ChatRunPhase::Case;
    for (const ChatRunState &run : tasks.runsByMessageId()) {
        switch (run.phase.kind) {
        case Case::preparing:
        case Case::sending:
        case Case::connecting:
        case Case::waitingForResponse:
        case Case::streaming:
        case Case::reconnecting:
        case Case::reconciling:
            return true;
        default:
            break;
        }
    }
    return false;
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
        flushActiveSession(agentId);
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

std::optional<QList<ChatMessage>> DashboardViewModel::loadSessionMessages(const QUuid &sessionId)
{
    const auto session = chatSessionStore()->loadSession(sessionId);
    return session ? std::optional(session->messages) : std::nullopt;
}

void DashboardViewModel::saveSessionMessages(const QUuid &sessionId, const QList<ChatMessage> &messages,
                                             bool touchUpdatedAt)
{
    auto session = chatSessionStore()->loadSession(sessionId);
    if (!session)
        return;
    session->messages = messages;
    if (touchUpdatedAt)
        session->updatedAt = QDateTime::currentDateTimeUtc();
    chatSessionStore()->saveSession(*session);
}

std::optional<QString> DashboardViewModel::gatewaySessionId(const QUuid &sessionId)
{
    return chatSessionStore()->gatewaySessionId(sessionId);
}

void DashboardViewModel::recordGatewaySessionId(const QString &gatewaySessionId, const QUuid &sessionId)
{
    chatSessionStore()->recordGatewaySessionId(gatewaySessionId, sessionId);
}

QCoro::Task<> DashboardViewModel::waitUntilLoaded(QUuid sessionId)
{
    QPointer<ChatSessionStore> store = chatSessionStore();
    if (store)
        co_await store->waitUntilLoaded(sessionId);
}

QCoro::Task<std::optional<QString>> DashboardViewModel::prepareTranscriptForSend(
    QString sessionKey, QList<ChatTranscriptTurn> priorTurns, std::optional<QString> knownGatewaySessionId)
{
    QList<GatewayTranscriptRehydrate::LocalTurn> turns;
    turns.reserve(priorTurns.size());
    for (const ChatTranscriptTurn &turn : std::as_const(priorTurns))
        turns.append({turn.role, turn.text, turn.idempotencyKey, turn.timestamp});
    // The repair reads and writes the core's files on a worker.
    auto repairing = GatewayTranscriptRehydrate::ensurePriorTurnsPresentAsync(
        HomeDirectory::orvaneDirectory(), std::move(sessionKey), std::move(turns), std::move(knownGatewaySessionId));
    const GatewayTranscriptRehydrate::Result result = co_await std::move(repairing);
    co_return result.gatewaySessionId;
}

std::optional<ChatSessionEntry> DashboardViewModel::sessionEntry(const QUuid &sessionId) const
{
    const auto metadata = sessionMetadata(sessionId);
    return metadata ? std::optional(ChatSessionEntry{metadata->id, metadata->projectId}) : std::nullopt;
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
