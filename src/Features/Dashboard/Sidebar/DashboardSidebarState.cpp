#include "Features/Dashboard/Sidebar/DashboardSidebarState.h"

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
    connect(m_tick, &QTimer::timeout, this, &DashboardSidebarState::nowChanged);
    m_tick->start();
}

void DashboardSidebarState::setDashboard(DashboardViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    for (QObject *source : m_followed) {
        if (source)
            disconnect(source, nullptr, this, nullptr);
    }
    m_followed.clear();
    m_viewModel = viewModel;
    if (viewModel)
        follow(viewModel);
    refresh();
    followAccount();
    emit dashboardChanged();
}

void DashboardSidebarState::follow(DashboardViewModel *viewModel)
{
    m_followed = {viewModel, viewModel->sessionState(), viewModel->taskState(), viewModel->orvaneService()};
    connect(viewModel, &DashboardViewModel::changed, this, &DashboardSidebarState::refresh);
    connect(viewModel, &DashboardViewModel::selectedTabChanged, this, &DashboardSidebarState::refresh);
    connect(viewModel->sessions(), &ChatSessionNavigator::sessionsRestoredChanged, this, &DashboardSidebarState::refresh);
    connect(viewModel->sessionState(), &SessionNavigationState::changed, this, &DashboardSidebarState::refresh);
    if (TaskActivityState *tasks = viewModel->taskState())
        connect(tasks, &TaskActivityState::runsByMessageIdChanged, this, &DashboardSidebarState::refresh);
    if (OrvaneService *service = viewModel->orvaneService()) {
        for (auto signal : {&OrvaneService::statusChanged, &OrvaneService::versionChanged, &OrvaneService::lastErrorChanged})
            connect(service, signal, this, &DashboardSidebarState::refresh);
    }
}

// The shortcut state is rebuilt when its inputs change, never on the sidebar's
// frequent chat refreshes: its billing fallback reads the per-user cache.
void DashboardSidebarState::followAccount()
{
    for (QObject *source : m_followedAccount) {
        if (source)
            disconnect(source, nullptr, this, nullptr);
    }
    m_followedAccount.clear();
    if (m_viewModel) {
        DashboardViewModel *viewModel = m_viewModel;
        m_followedAccount << viewModel;
        m_followedAccount << viewModel->budgets();
        connect(viewModel->budgets(), &BudgetMonitor::snapshotsChanged, this,
                &DashboardSidebarState::refreshSettingsShortcut);
        connect(viewModel, &DashboardViewModel::membershipManagerChanged, this, &DashboardSidebarState::followAccount);
        connect(viewModel, &DashboardViewModel::authManagerChanged, this, &DashboardSidebarState::followAccount);
        if (MembershipManager *membership = viewModel->membershipManager()) {
            m_followedAccount << membership;
            for (auto signal : {&MembershipManager::keysBillingChanged, &MembershipManager::hasLoadedKeysBillingChanged})
                connect(membership, signal, this, &DashboardSidebarState::refreshSettingsShortcut);
        }
        if (AuthManager *auth = viewModel->authManager()) {
            m_followedAccount << auth;
            for (auto signal : {&AuthManager::stateChanged, &AuthManager::accountChanged})
                connect(auth, signal, this, &DashboardSidebarState::refreshSettingsShortcut);
        }
    }
    refreshSettingsShortcut();
}

void DashboardSidebarState::refreshSettingsShortcut()
{
    MembershipManager *membership = m_viewModel ? m_viewModel->membershipManager() : nullptr;
    AuthManager *auth = m_viewModel ? m_viewModel->authManager() : nullptr;
    m_settingsShortcut->setManagers(auth, membership);
    SettingsShortcutState state;
    if (m_viewModel)
        state.budgetSnapshots = m_viewModel->budgets()->snapshots();
    state.billingSnapshot = SettingsShortcutBillingSnapshot::current(membership,
                                                                     auth ? auth->userIdentity() : std::nullopt);
    m_settingsShortcut->setShortcutState(state);
}

void DashboardSidebarState::setClock(Clock clock, const QTimeZone &zone)
{
    m_clock = std::move(clock);
    m_zone = zone;
    emit nowChanged();
}

void DashboardSidebarState::refresh()
{
    ++m_revision;
    if (!m_viewModel) {
        m_agents->setAgents({});
        emit changed();
        return;
    }
    const SessionNavigationState *navigation = m_viewModel->sessionState();
    m_agents->setAgents(navigation->availableAgents());
    const ProjectSessionsByAgent groups = navigation->projectSessionsByAgent();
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
    return m_viewModel ? m_viewModel->sessionState()->selectedAgentId() : QString();
}

ChatSessionListFilter DashboardSidebarState::sessionListFilter() const
{
    return m_viewModel ? m_viewModel->sessionState()->sessionListFilter() : ChatSessionListFilter::Active;
}

ServiceStatusType::Value DashboardSidebarState::serviceStatus() const
{
    const OrvaneService *service = m_viewModel ? m_viewModel->orvaneService() : nullptr;
    return service ? service->status() : ServiceStatus::Unknown;
}

QString DashboardSidebarState::serviceFailureReason() const
{
    const OrvaneService *service = m_viewModel ? m_viewModel->orvaneService() : nullptr;
    if (!service || service->status() == ServiceStatus::Running)
        return {};
    return service->lastErrorText();
}

QString DashboardSidebarState::serviceVersion() const
{
    const OrvaneService *service = m_viewModel ? m_viewModel->orvaneService() : nullptr;
    return service ? service->version() : QString();
}

bool DashboardSidebarState::hasPinnedSessions() const
{
    return m_viewModel && !m_viewModel->sessionState()->pinnedSessions().isEmpty();
}

bool DashboardSidebarState::sessionsRestored() const
{
    return m_viewModel && m_viewModel->sessions()->sessionsRestored();
}

ChatSessionListModel *DashboardSidebarState::sessionList() const
{
    return m_viewModel ? m_viewModel->sessionNavigationViewModel()->sessionList() : nullptr;
}

bool DashboardSidebarState::isSessionOpen(const QString &sessionId, const QString &agentId) const
{
    if (!m_viewModel || selectedTab() != DashboardTab::Chat || selectedAgentId() != agentId)
        return false;
    const auto selected = m_viewModel->sessionState()->selectedSessionIdByAgent().value(agentId);
    return !selected.isNull() && selected == QUuid::fromString(sessionId);
}

bool DashboardSidebarState::isExecuting(const QString &sessionId) const
{
    const TaskActivityState *tasks = m_viewModel ? m_viewModel->taskState() : nullptr;
    return tasks && tasks->inflightSessionIds().contains(QUuid::fromString(sessionId));
}

bool DashboardSidebarState::isUnread(const QString &sessionId, const QString &agentId) const
{
    return m_viewModel && m_viewModel->sessionState()->unreadSessionIds().contains(QUuid::fromString(sessionId))
        && !isSessionOpen(sessionId, agentId);
}

bool DashboardSidebarState::hasSelectedSession(const QString &agentId) const
{
    return m_viewModel && m_viewModel->sessionState()->selectedSessionIdByAgent().contains(agentId);
}

QString DashboardSidebarState::agentName(const QString &agentId) const
{
    return m_viewModel ? m_viewModel->sessionState()->agentName(agentId) : agentId;
}

bool DashboardSidebarState::isAgentListed(const QString &agentId) const
{
    if (!m_viewModel)
        return false;
    const AgentOptionList agents = m_viewModel->sessionState()->availableAgents();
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
    SidebarProjectListModel *&model = m_projects[agentId];
    if (!model) {
        model = new SidebarProjectListModel(this);
        if (m_viewModel)
            model->setGroups(m_viewModel->sessionState()->projectSessionsByAgent().value(agentId));
    }
    return model;
}
