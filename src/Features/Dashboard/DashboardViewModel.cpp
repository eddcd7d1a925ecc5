/*
 * Ties the dashboard window together: core service, gateway client, sessions, chat and toasts. The
 * constructor takes ownership of its first parts and forwards their changes; attach has to follow
 * before most other calls, because it supplies the chat and session objects they use. From then on
 * the service's status drives the gateway connection, and connection changes go on to the chat.
 * Runs that end out of sight mark their session unread, sleep flushes sessions, and waking renews
 * the connection if tasks are under way.
 */
#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Auth/AccountManagers.h"
#include "Core/Command/OrvaneService.h"
#include "Core/Gateway/GatewayConnectionState.h"
#include "Features/Agents/Core/AgentDirectory.h"
#include "Features/Agents/Core/SelectedAgentSettings.h"
#include "Features/Collab/Commander/CommanderAgent.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Budget/Services/BudgetMonitor.h"
#include "Features/Sessions/Transcripts/ChatRewind.h"
#include "Features/Collab/ViewModels/CollabEngineHost.h"
#include "Features/Dashboard/DashboardLogs.h"
#include "Features/Dashboard/SystemSleepMonitor.h"
#include "Localization/I18n.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Sessions/SessionPersistence/ChatSessionPersistence.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/Services/CoreModelTable.h"
#include "Features/Settings/Shortcut/SettingsShortcutPreload.h"
#include "Features/Workspace/ProjectFolders.h"
#include "Platform/HomeDirectory.h"
#include "Shared/Models/AppSettingsManager.h"

#include <QTimer>

namespace {

// The timer comes back stopped, and the owner deletes it as its child.
QTimer *singleShotTimer(QObject *owner, int intervalMs)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(intervalMs);
    return timer;
}

} // namespace

// The toast timers read m_timings while the members are being initialised, so m_timings has to be
// declared ahead of them in the class.
DashboardViewModel::DashboardViewModel(OrvaneService *orvaneService, AppSettingsManager *settings,
                                       const WindowParts &parts, QObject *parent)
    : QObject(parent)
    , m_sessionNavigationViewModel(parts.navigation)
    , m_orvaneService(orvaneService)
    , m_settings(settings)
    , m_gatewayClient(parts.gateway)
    , m_sleepMonitor(parts.sleepMonitor)
    , m_errorToastTimer(singleShotTimer(this, m_timings.errorToastMs))
    , m_successToastTimer(singleShotTimer(this, m_timings.successToastMs))
{
    // These parts now live and die with this object. The service and the settings are only pointed
    // to and keep their own owner.
    for (QObject *part : std::initializer_list<QObject *>{parts.composer, m_sessionNavigationViewModel, m_gatewayClient,
                                                         m_sleepMonitor})
        part->setParent(this);
    wireChildren();
}

// All pointers are stored before anything is connected, because sessionState, taskState and
// followChat reach through them.
void DashboardViewModel::attach(const AttachedParts &parts)
{
    m_models = parts.models;
    m_budgets = parts.budgets;
    m_accounts = parts.accounts;
    m_windowState = parts.windowState;
    m_collab = parts.collab;
    m_rewind = parts.rewind;
    m_selectedAgent = parts.selectedAgent;
    m_sessions = parts.sessions;
    m_chatViewModel = parts.chat;
    m_projects = parts.projects;
    // The timings are handed on here because the rewind and the persistence were not known at
    // construction; setTimings repeats this for later changes.
    m_rewind->setTimings({m_timings.rewindSettleMs, m_timings.rewindRunEndTimeoutMs});
    m_sessions->persistence()->setTimings({m_timings.conversationDebounceMs, m_timings.sessionSaveDelaySeconds});
    connect(m_selectedAgent, &SelectedAgentSettings::openChanged, this, &DashboardViewModel::agentSettingsOpenChanged);
    // The panel edits one agent: picking another closes it.
    connect(sessionState(), &SessionNavigationState::selectedAgentIdChanged, this,
            [this] { setAgentSettingsOpen(false); });
    followChat();
    m_projects->load();
    // With thousands of chats the store's first read outlasts the window's
    // loading: the lists fill when it lands instead of holding the window back.
    m_sessions->restoreOnceIndexed();
}

DashboardViewModel::~DashboardViewModel()
{
    // Logs the release if a reply still held the activity, so that an engaged line does not stay
    // without its counterpart.
    updateActivityAssertion(false);
    // The service keeps running; only the watching of it ends with the window's state.
    if (m_orvaneService)
        m_orvaneService->stopMonitoring();
    // The client is a child, and QObject deletes children only after this body, so it can still be
    // used here.
    m_gatewayClient->disconnect();
}

// Only valid after attach, since it reaches into the sessions and the rewind.
void DashboardViewModel::setTimings(const Timings &timings)
{
    m_timings = timings;
    m_errorToastTimer->setInterval(timings.errorToastMs);
    m_successToastTimer->setInterval(timings.successToastMs);
    m_sessions->persistence()->setTimings({timings.conversationDebounceMs, timings.sessionSaveDelaySeconds});
    m_rewind->setTimings({timings.rewindSettleMs, timings.rewindRunEndTimeoutMs});
}

// Runs in the constructor, so it may only touch the parts given there and not those attach brings.
void DashboardViewModel::wireChildren()
{
    // Running out only lowers the flag that shows the toast.
    connect(m_errorToastTimer, &QTimer::timeout, this, [this] {
        m_showError = false;
        Q_EMIT toastsChanged();
    });
    connect(m_successToastTimer, &QTimer::timeout, this, [this] {
        m_showSuccess = false;
        Q_EMIT toastsChanged();
    });

    // Change forwarding, one event-loop pass after the child's own notice.
    const auto forward = [this] { Q_EMIT changed(); };
    // Queued calls are not merged: three notices within one pass give three changed signals.
    connect(m_orvaneService, &OrvaneService::statusChanged, this, forward, Qt::QueuedConnection);
    connect(m_settings, &AppSettingsManager::settingsChanged, this, forward, Qt::QueuedConnection);
    connect(m_sessionNavigationViewModel, &SessionNavigationViewModel::changed, this, forward, Qt::QueuedConnection);
}

void DashboardViewModel::followChat()
{
    // The task state holds this callback and may outlive the window, so it goes through a QPointer
    // instead of a bare this.
    taskState()->onRunReachedTerminal = [self = QPointer(this)](const QUuid &sessionId) {
        if (self)
            self->markUnreadIfOutOfSight(sessionId);
    };

    // The lambda keeps its own copy as the last state seen, which is why it is mutable. Starting
    // from the present state, it passes on real changes only, and a signal repeating the same
    // state does not reach the chat again.
    GatewayConnectionState lastConnection = m_gatewayClient->connectionState();
    connect(m_gatewayClient, &GatewayClient::connectionStateChanged, this,
            [this, lastConnection](const GatewayConnectionState &state) mutable {
                if (state == lastConnection)
                    return;
                lastConnection = state;
                m_chatViewModel->handleGatewayConnectionState(state);
            },
            Qt::QueuedConnection);
    // A service that already runs is connected to at once, without waiting for the event loop.
    if (m_orvaneService->status() == ServiceStatus::Running)
        m_gatewayClient->connect();
    connect(m_orvaneService, &OrvaneService::statusChanged, this, &DashboardViewModel::followServiceStatus,
            Qt::QueuedConnection);
    // The signal tells only of later changes, so the present status is looked at once here. If the
    // client is no longer idle by then, gatewayFollowAction gives none and nothing is started
    // twice.
    QMetaObject::invokeMethod(this, &DashboardViewModel::followServiceStatus, Qt::QueuedConnection);

    // Used for a newly picked agent and for changed runs alike, since both can alter whether the
    // agent on show is sending.
    const auto loadSelectedAgent = [this] {
        m_sessions->persistence()->ensureMessagesLoaded(sessionState()->selectedAgentId());
        m_chatViewModel->recomputeIsSendingMessage();
    };
    connect(sessionState(), &SessionNavigationState::selectedAgentIdChanged, this, loadSelectedAgent,
            Qt::QueuedConnection);
    connect(taskState(), &TaskActivityState::runsByMessageIdChanged, this, loadSelectedAgent, Qt::QueuedConnection);
    // Covers the agent that was selected before these connections were made.
    QMetaObject::invokeMethod(this, loadSelectedAgent, Qt::QueuedConnection);

    // Whether a run is live is read when the queued call arrives, so several changes in one pass
    // all see the final state and the log gets at most one line.
    connect(taskState(), &TaskActivityState::runsByMessageIdChanged, this,
            [this] { updateActivityAssertion(taskState()->hasLiveRun()); }, Qt::QueuedConnection);

    // Not queued, unlike the connections above: the flush has to run inside the signal, as a
    // queued one might only get its turn after the machine has slept.
    connect(m_sleepMonitor, &SystemSleepMonitor::willSleep, this, &DashboardViewModel::handleSystemWillSleep);
    connect(m_sleepMonitor, &SystemSleepMonitor::didWake, this, &DashboardViewModel::handleSystemDidWake);
    m_chatViewModel->setInjectedGateway(m_gatewayClient);
}

// ---- Child objects ----

SessionNavigationState *DashboardViewModel::sessionState() const
{
    return m_sessionNavigationViewModel->state();
}

TaskActivityState *DashboardViewModel::taskState() const
{
    return m_chatViewModel->taskState();
}

void DashboardViewModel::preloadSettingsShortcutData()
{
    SettingsShortcutPreload::run(m_budgets, m_accounts->membership(), m_accounts->auth());
}

// ---- Window state ----

void DashboardViewModel::selectTab(DashboardTab tab)
{
    if (m_selectedTab == tab)
        return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
}

// ---- Gateway client ----

DashboardViewModel::GatewayFollowAction DashboardViewModel::gatewayFollowAction(ServiceStatus status,
                                                                                const GatewayConnectionState &connection)
{
    // Anything but a running service means disconnect, whatever the connection is. With a running
    // service, disconnected and recoveryExhausted give connect, while every other kind gives none,
    // so that an open connection or an attempt under way is not disturbed.
    if (status != ServiceStatus::Running)
        return GatewayFollowAction::disconnect;
    using Kind = GatewayConnectionState::Kind;
    const bool idle = connection.kind == Kind::disconnected || connection.kind == Kind::recoveryExhausted;
    return idle ? GatewayFollowAction::connect : GatewayFollowAction::none;
}

// Reads both states afresh instead of taking them from the signal, so a queued call that arrives
// late acts on how things stand now.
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
    // A session is in sight only while the chat tab is open and it is the selected session of the
    // selected agent. A run ending in that same session while the Budget tab is open therefore
    // marks it unread.
    if (m_selectedTab == DashboardTab::Chat && m_sessions->selectedSessionId(sessionState()->selectedAgentId()) == sessionId)
        return;
    // The set is changed as a copy and given back whole through the setter.
    SessionIdSet unread = sessionState()->unreadSessionIds();
    unread.insert(sessionId);
    sessionState()->setUnreadSessionIds(unread);
}

// Desktop Linux has no App Nap; what remains is the record of when a reply
// needs the process awake, for the log.
void DashboardViewModel::updateActivityAssertion(bool active)
{
    // Only a change is logged, so engaged and released lines alternate, and the destructor's
    // release logs nothing when no run was live.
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
    // Goes through every agent with messages in memory and not just the selected one, as another
    // agent's reply may be under way. The keys are a list of their own, so the loop does not
    // depend on the map staying unchanged.
    for (const QString &agentId : m_chatViewModel->runtimeState()->chatMessagesByAgent().keys())
        m_sessions->persistence()->flushActiveSession(agentId);
}

void DashboardViewModel::handleSystemDidWake()
{
    dashboardChatLog().info(QStringLiteral("system_did_wake"), {{QStringLiteral("action"), QStringLiteral("reconnect")}});
    // Without any foreground or background task the connection is left as it is.
    if (taskState()->foregroundTaskIds().isEmpty() && taskState()->backgroundTaskIds().isEmpty())
        return;
    // A connection that went through sleep may be dead and still count as connected, so it is
    // closed first to make the connect start afresh.
    m_gatewayClient->disconnect();
    m_gatewayClient->connect();
}

QString DashboardViewModel::localizedText(const QString &key)
{
    return I18n::t(key);
}

// The commander is kept in the configuration before the list is read.
void DashboardViewModel::loadAvailableAgents()
{
    // Remembered before the list is replaced, so the choice can be restored whatever the new list
    // does to it.
    const QString previouslySelected = sessionState()->selectedAgentId();
    CommanderAgent::registerInConfig(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")),
                                     HomeDirectory::orvaneDirectory());
    const AgentDirectory::Listing listing = AgentDirectory::load(internalAgentIds);
    // Without an agents section the present limit stays. With a section that names no limit the
    // default applies, so a limit removed from the configuration does not linger.
    if (listing.hasAgentsSection)
        m_models->state()->setMaxConcurrentTasks(
            listing.maxConcurrentTasks.value_or(ModelSettingsViewModel::defaultMaxConcurrentTasks));
    const bool stillListed = std::any_of(listing.agents.cbegin(), listing.agents.cend(),
                                         [&](const AgentOption &agent) { return agent.id == previouslySelected; });
    sessionState()->setAvailableAgents(listing.agents);
    // Set after the list, so that a kept id is already among the available agents. If the selected
    // agent is gone from the configuration, the selection falls back to "main".
    sessionState()->setSelectedAgentId(stillListed ? previouslySelected : QStringLiteral("main"));
}
