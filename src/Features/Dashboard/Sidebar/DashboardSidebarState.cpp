/*
 * Gathers what the sidebar draws from several live objects and tells bindings when to read it
 * again. setSources stores the sources and sets up two separate paths: dashboard, navigation,
 * session, task and service signals run refresh, which updates the agent and project models and
 * emits changed, while account and budget signals rebuild only the settings shortcut. Getters for
 * source data read through at call time and return a neutral value once the dashboard is gone. A
 * timer emits nowChanged on its own, so row ages move even when no source changes.
 */
#include "Features/Dashboard/Sidebar/DashboardSidebarState.h"

#include "Core/Auth/AccountManagers.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Auth/MembershipManager.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Budget/Services/BudgetMonitor.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Sidebar/ChatSessionRowDate.h"
#include "Features/Dashboard/Sidebar/SidebarAgentListModel.h"
#include "Features/Dashboard/Sidebar/SidebarProjectListModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Settings/Shortcut/SettingsShortcutMenuViewModel.h"
#include "Localization/RelativeDateFormat.h"

#include <QTimer>

namespace {
constexpr int ageRefreshMs = 30'000;
}

DashboardSidebarState::DashboardSidebarState(QObject *parent)
    : QObject(parent)
    , m_agents(new SidebarAgentListModel(this))
    , m_settingsShortcut(new SettingsShortcutMenuViewModel(this))
    , m_tick(new QTimer(this))
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_zone(QTimeZone::systemTimeZone())
{
    m_tick->setInterval(ageRefreshMs);
    // No time is stored: a binding on now calls m_clock again after each tick, so a displayed age
    // can lag by up to 30 seconds.
    connect(m_tick, &QTimer::timeout, this, &DashboardSidebarState::nowChanged);
    m_tick->start();
}

// Replaces the whole set and may be called repeatedly. With a dashboard given, navigation,
// sessions, budgets and accounts must be given too; only tasks and service may be null. Getters
// test m_viewModel alone before using the raw pointers, so those objects must live as long as the
// dashboard.
void DashboardSidebarState::setSources(const Sources &sources)
{
    for (QObject *source : m_followed) {
        // An entry is null if that source was not given or has since been destroyed, in which case
        // Qt has already dropped its connections.
        if (source)
            disconnect(source, nullptr, this, nullptr);
    }
    m_followed.clear();
    m_sources = sources;
    m_viewModel = sources.dashboard;
    if (m_viewModel)
        follow();
    refresh();
    followAccount();
    // Comes last because sessionList is announced by this signal and not by changed; by now the
    // models are already filled.
    emit sourcesChanged();
}

// Each sender connected here is also listed in m_followed, which is how setSources cuts the links
// later. A new sender must join that list, or the old object would still trigger refresh after a
// swap.
void DashboardSidebarState::follow()
{
    m_followed = {m_viewModel.data(), m_sources.navigation->state(), m_sources.tasks, m_sources.service, m_sources.sessions};
    connect(m_viewModel, &DashboardViewModel::changed, this, &DashboardSidebarState::refresh);
    connect(m_viewModel, &DashboardViewModel::selectedTabChanged, this, &DashboardSidebarState::refresh);
    connect(m_sources.sessions, &ChatSessionNavigator::sessionsRestoredChanged, this, &DashboardSidebarState::refresh);
    connect(m_sources.navigation->state(), &SessionNavigationState::changed, this, &DashboardSidebarState::refresh);
    if (TaskActivityState *tasks = m_sources.tasks)
        connect(tasks, &TaskActivityState::runsByMessageIdChanged, this, &DashboardSidebarState::refresh);
    if (OrvaneService *service = m_sources.service) {
        for (auto signal : {&OrvaneService::statusChanged, &OrvaneService::versionChanged, &OrvaneService::lastErrorChanged})
            connect(service, signal, this, &DashboardSidebarState::refresh);
    }
}

// The shortcut state is rebuilt when its inputs change, never on the sidebar's
// frequent chat refreshes: its billing fallback reads the per-user cache.
void DashboardSidebarState::followAccount()
{
    // membershipChanged and authChanged lead back here, so links to the previous managers are cut
    // before the current ones are looked up. The disconnect drops every link from a source to this
    // object, so this list and m_followed must not share a source.
    for (QObject *source : m_followedAccount) {
        if (source)
            disconnect(source, nullptr, this, nullptr);
    }
    m_followedAccount.clear();
    if (m_viewModel) {
        AccountManagers *accounts = m_sources.accounts;
        m_followedAccount << accounts;
        m_followedAccount << m_sources.budgets;
        connect(m_sources.budgets, &BudgetMonitor::snapshotsChanged, this,
                &DashboardSidebarState::refreshSettingsShortcut);
        connect(accounts, &AccountManagers::membershipChanged, this, &DashboardSidebarState::followAccount);
        connect(accounts, &AccountManagers::authChanged, this, &DashboardSidebarState::followAccount);
        // Either manager may be null at this point; a later membershipChanged or authChanged runs
        // the method again and links it then.
        if (MembershipManager *membership = accounts->membership()) {
            m_followedAccount << membership;
            for (auto signal : {&MembershipManager::keysBillingChanged, &MembershipManager::hasLoadedKeysBillingChanged})
                connect(membership, signal, this, &DashboardSidebarState::refreshSettingsShortcut);
        }
        if (AuthManager *auth = accounts->auth()) {
            m_followedAccount << auth;
            for (auto signal : {&AuthManager::stateChanged, &AuthManager::accountChanged})
                connect(auth, signal, this, &DashboardSidebarState::refreshSettingsShortcut);
        }
    }
    // Also runs without a dashboard, which takes the managers away from the menu and hands it a
    // state without budget snapshots.
    refreshSettingsShortcut();
}

void DashboardSidebarState::refreshSettingsShortcut()
{
    MembershipManager *membership = m_viewModel ? m_sources.accounts->membership() : nullptr;
    AuthManager *auth = m_viewModel ? m_sources.accounts->auth() : nullptr;
    m_settingsShortcut->setManagers(auth, membership);
    SettingsShortcutState state;
    if (m_viewModel)
        state.budgetSnapshots = m_sources.budgets->snapshots();
    state.billingSnapshot = SettingsShortcutBillingSnapshot::current(membership,
                                                                     auth ? auth->userIdentity() : std::nullopt);
    m_settingsShortcut->setShortcutState(state);
}

// The clock must be callable, as now() invokes it directly. Emitting at once spares the rows a
// wait for the next tick.
void DashboardSidebarState::setClock(Clock clock, const QTimeZone &zone)
{
    m_clock = std::move(clock);
    m_zone = zone;
    emit nowChanged();
}

void DashboardSidebarState::refresh()
{
    // Raised before changed goes out, so bindings that read revision next to isExecuting or
    // isUnread see a new number and call those methods again.
    ++m_revision;
    if (!m_viewModel) {
        m_agents->setAgents({});
        emit changed();
        return;
    }
    const SessionNavigationState *navigation = m_sources.navigation->state();
    m_agents->setAgents(navigation->availableAgents());
    const ProjectSessionsByAgent groups = navigation->projectSessionsByAgent();
    // Only agents already asked for through projects() have a model here. An agent missing from
    // groups gets an empty default value, which clears its old projects.
    for (auto it = m_projects.cbegin(); it != m_projects.cend(); ++it)
        it.value()->setGroups(groups.value(it.key()));
    emit changed();
}

DashboardTab DashboardSidebarState::selectedTab() const
{
    return m_viewModel ? m_viewModel->selectedTab() : DashboardTab::Chat;
}

QString DashboardSidebarState::selectedAgentId() const
{
    return m_viewModel ? m_sources.navigation->state()->selectedAgentId() : QString();
}

ChatSessionListFilter DashboardSidebarState::sessionListFilter() const
{
    return m_viewModel ? m_sources.navigation->state()->sessionListFilter() : ChatSessionListFilter::Active;
}

ServiceStatusType::Value DashboardSidebarState::serviceStatus() const
{
    const OrvaneService *service = m_viewModel ? m_sources.service : nullptr;
    return service ? service->status() : ServiceStatus::Unknown;
}

QString DashboardSidebarState::serviceFailureReason() const
{
    const OrvaneService *service = m_viewModel ? m_sources.service : nullptr;
    // Every status except Running passes the error text on, Unknown included.
    if (!service || service->status() == ServiceStatus::Running)
        return {};
    return service->lastErrorText();
}

QString DashboardSidebarState::serviceVersion() const
{
    const OrvaneService *service = m_viewModel ? m_sources.service : nullptr;
    return service ? service->version() : QString();
}

bool DashboardSidebarState::hasPinnedSessions() const
{
    return m_viewModel && !m_sources.navigation->state()->pinnedSessions().isEmpty();
}

bool DashboardSidebarState::sessionsRestored() const
{
    return m_viewModel && m_sources.sessions->sessionsRestored();
}

ChatSessionListModel *DashboardSidebarState::sessionList() const
{
    return m_viewModel ? m_sources.navigation->sessionList() : nullptr;
}

bool DashboardSidebarState::isSessionOpen(const QString &sessionId, const QString &agentId) const
{
    if (!m_viewModel || selectedTab() != DashboardTab::Chat || selectedAgentId() != agentId)
        return false;
    const auto selected = m_sources.navigation->state()->selectedSessionIdByAgent().value(agentId);
    // An agent without a selection yields a null id, and QUuid::fromString also returns a null id
    // for malformed text. The isNull test keeps those two from matching.
    return !selected.isNull() && selected == QUuid::fromString(sessionId);
}

bool DashboardSidebarState::isExecuting(const QString &sessionId) const
{
    const TaskActivityState *tasks = m_viewModel ? m_sources.tasks : nullptr;
    return tasks && tasks->inflightSessionIds().contains(QUuid::fromString(sessionId));
}

bool DashboardSidebarState::isUnread(const QString &sessionId, const QString &agentId) const
{
    // On a page other than Chat isSessionOpen is false, so even the selected chat can carry the
    // unread mark there.
    return m_viewModel && m_sources.navigation->state()->unreadSessionIds().contains(QUuid::fromString(sessionId))
        && !isSessionOpen(sessionId, agentId);
}

bool DashboardSidebarState::hasSelectedSession(const QString &agentId) const
{
    return m_viewModel && m_sources.navigation->state()->selectedSessionIdByAgent().contains(agentId);
}

QString DashboardSidebarState::agentName(const QString &agentId) const
{
    return m_viewModel ? m_sources.navigation->state()->agentName(agentId) : agentId;
}

bool DashboardSidebarState::isAgentListed(const QString &agentId) const
{
    if (!m_viewModel)
        return false;
    // Searches the navigation state and not m_agents, so internal agents that the sidebar model
    // filters out still count as listed.
    const AgentOptionList agents = m_sources.navigation->state()->availableAgents();
    return std::any_of(agents.cbegin(), agents.cend(), [&](const AgentOption &agent) { return agent.id == agentId; });
}

QString DashboardSidebarState::shortRelative(const QDateTime &date, const QDateTime &now) const
{
    return ChatSessionRowDate::shortRelative(date, now, m_zone);
}

QString DashboardSidebarState::rowHelp(qint64 messageCount, const QDateTime &updatedAt, const QDateTime &now) const
{
    return QString::number(messageCount) + QStringLiteral(" · ") + RelativeDateFormat::abbreviated(updatedAt, now);
}

SidebarProjectListModel *DashboardSidebarState::projects(const QString &agentId)
{
    // A reference into the hash: on first request it is a new null entry that the code below fills
    // in place. Nothing may insert into m_projects while it is held, as a rehash would leave it
    // dangling.
    SidebarProjectListModel *&model = m_projects[agentId];
    if (!model) {
        model = new SidebarProjectListModel(this);
        // refresh reaches only models that already exist, so a new one is filled here and does not
        // stay empty until the next change.
        if (m_viewModel)
            model->setGroups(m_sources.navigation->state()->projectSessionsByAgent().value(agentId));
    }
    return model;
}
