/*
 * Carries sidebar requests either to the objects given in setTargets or, as signals, to whatever
 * surrounds the sidebar. The dashboard pointer doubles as the on/off switch: actions that reach a
 * target first check that it is still alive, while several plain requests are emitted regardless.
 * Opening or creating a chat changes the session first and then brings up the chat tab. Export and
 * project folders take two steps, a signal that asks for a path and a later call that brings the
 * answer. Removing an agent runs as a coroutine, and selecting a new one waits on a timer.
 */
#include "Features/Dashboard/Sidebar/DashboardSidebarActions.h"

#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Services/ChatSessionListActions.h"
#include "Features/Workspace/ProjectFolders.h"
#include "Features/Dashboard/Sidebar/SidebarAgentOperations.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Settings/Shortcut/SettingsShortcutPreload.h"
#include "Core/Auth/AccountManagers.h"

#include <QTimer>

namespace {
// The new agent is selected once the list has settled.
constexpr int selectCreatedAgentDelayMs = 500;
}

DashboardSidebarActions::DashboardSidebarActions(QObject *parent)
    : QObject(parent)
{
}

void DashboardSidebarActions::setTargets(const Targets &targets)
{
    m_targets = targets;
    // This tracked pointer becomes null when the dashboard is destroyed. The other targets are raw
    // pointers that the methods use without a check of their own, so whoever sets a dashboard must
    // supply them too and keep them alive.
    m_viewModel = targets.dashboard;
    // The helper is bound to the former dashboard, so each call replaces it. Being a child of this
    // object, an old one would otherwise stay until this object is destroyed.
    delete m_agentOperations;
    m_agentOperations =
        m_viewModel ? new SidebarAgentOperations(m_viewModel, targets.navigation, targets.service, this) : nullptr;
}

void DashboardSidebarActions::selectAgentChat(const QString &agentId)
{
    if (!m_viewModel)
        return;
    SessionNavigationState *navigation = m_targets.navigation;
    m_targets.sessions->setSelectedAgentId(agentId);
    m_viewModel->selectTab(DashboardTab::Chat);
    const auto selected = navigation->selectedSessionIdByAgent().constFind(agentId);
    // An agent without a remembered chat has nothing to mark as read.
    if (selected == navigation->selectedSessionIdByAgent().cend())
        return;
    // The set is copied, changed and handed back whole, so the change goes through the navigation
    // state's setter.
    SessionIdSet unread = navigation->unreadSessionIds();
    unread.remove(*selected);
    navigation->setUnreadSessionIds(unread);
}

void DashboardSidebarActions::createNewSession()
{
    if (!m_viewModel)
        return;
    m_targets.sessions->createNewSession(m_targets.navigation->selectedAgentId());
    m_viewModel->selectTab(DashboardTab::Chat);
}

void DashboardSidebarActions::openGlobalSessionSearch()
{
    emit globalSessionSearchRequested();
}

void DashboardSidebarActions::selectTab(DashboardTab tab)
{
    if (m_viewModel)
        m_viewModel->selectTab(tab);
}

void DashboardSidebarActions::createSessionForAgent(const QString &agentId)
{
    if (!m_viewModel)
        return;
    m_targets.sessions->createNewSession(agentId);
    m_viewModel->selectTab(DashboardTab::Chat);
}

void DashboardSidebarActions::createSessionForProject(const QString &agentId, const QString &projectId)
{
    if (!m_viewModel)
        return;
    m_targets.sessions->createNewSession(agentId, projectId);
    m_viewModel->selectTab(DashboardTab::Chat);
}

void DashboardSidebarActions::switchSessionInAgent(const QString &sessionId, const QString &agentId)
{
    if (!m_viewModel)
        return;
    // Text that is not a UUID becomes a null QUuid here, whereas switchSessionGlobally passes its
    // string on unchanged.
    m_targets.sessions->switchSession(QUuid::fromString(sessionId), agentId);
    m_viewModel->selectTab(DashboardTab::Chat);
}

void DashboardSidebarActions::switchSessionGlobally(const QString &sessionId)
{
    if (!m_viewModel)
        return;
    m_targets.sessions->switchSessionGlobally(sessionId);
    m_viewModel->selectTab(DashboardTab::Chat);
}

void DashboardSidebarActions::togglePinSession(const QString &sessionId)
{
    if (m_viewModel)
        m_targets.sessions->sessionList()->togglePinSession(sessionId);
}

void DashboardSidebarActions::deleteSession(const QString &sessionId)
{
    if (m_viewModel)
        m_targets.sessions->sessionList()->deleteSession(sessionId);
}

void DashboardSidebarActions::archiveSession(const QString &sessionId)
{
    if (m_viewModel)
        m_targets.sessions->sessionList()->archiveSession(sessionId);
}

void DashboardSidebarActions::unarchiveSession(const QString &sessionId)
{
    if (m_viewModel)
        m_targets.sessions->sessionList()->unarchiveSession(sessionId);
}

void DashboardSidebarActions::setSessionListFilter(ChatSessionListFilter filter)
{
    if (m_viewModel)
        m_targets.sessions->sessionList()->setSessionListFilter(filter);
}

void DashboardSidebarActions::exportSession(const QString &sessionId)
{
    if (!m_viewModel)
        return;
    const QString fileName = m_targets.sessions->sessionList()->exportFileName(sessionId);
    // An empty file name ends the export here, before a target is asked for.
    if (!fileName.isEmpty())
        emit exportRequested(sessionId, fileName);
}

void DashboardSidebarActions::exportSessionTo(const QString &sessionId, const QUrl &target)
{
    // A target that is not a local file is dropped without a message.
    if (m_viewModel && target.isLocalFile())
        m_targets.sessions->sessionList()->exportSession(sessionId, target.toLocalFile());
}

void DashboardSidebarActions::toggleProjectCollapse(const QString &agentId, const QString &projectId)
{
    if (m_viewModel)
        m_targets.projects->toggleCollapse(agentId, projectId);
}

void DashboardSidebarActions::revealProjectInFinder(const QString &projectId)
{
    if (m_viewModel)
        m_targets.projects->reveal(projectId);
}

void DashboardSidebarActions::removeProject(const QString &projectId, const QString &agentId)
{
    if (m_viewModel)
        m_targets.projects->remove(projectId, agentId);
}

int DashboardSidebarActions::projectChatCount(const QString &projectId, const QString &agentId) const
{
    return m_viewModel ? m_targets.projects->chatCount(projectId, agentId) : 0;
}

void DashboardSidebarActions::openProject(const QString &agentId)
{
    // Needs no dashboard; the check comes in attachProjectFolder, when the chosen folder arrives.
    emit projectFolderRequested(agentId);
}

void DashboardSidebarActions::attachProjectFolder(const QUrl &folder, const QString &agentId)
{
    if (m_viewModel && folder.isLocalFile())
        m_targets.projects->attach(folder.toLocalFile(), agentId);
}

void DashboardSidebarActions::requestCreateAgent()
{
    emit createAgentRequested();
}

void DashboardSidebarActions::requestRenameSession(const QString &sessionId, const QString &title)
{
    // The chat being renamed becomes the current one, behind the card.
    switchSessionGlobally(sessionId);
    // Emitted even without a dashboard, when the switch above does nothing.
    emit renameRequested(sessionId, title);
}

void DashboardSidebarActions::renameSession(const QString &sessionId, const QString &title)
{
    if (m_viewModel)
        m_targets.sessions->sessionList()->renameSession(sessionId, title);
}

void DashboardSidebarActions::openSettingsSection(const QString &section)
{
    // An unknown section name skips the window state but is still announced below with its
    // original text.
    const std::optional<SettingsPageSection> page = SettingsPageSections::fromRawValue(section);
    if (page && m_viewModel)
        m_targets.windowState->openSettingsSection(*page);
    emit settingsSectionRequested(section);
}

void DashboardSidebarActions::removeAgent(const QString &agentId)
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    runRemoveAgent(agentId);
}

// The id is taken by value because a reference could dangle once the coroutine is suspended and
// the caller has returned.
QCoro::Task<> DashboardSidebarActions::runRemoveAgent(QString agentId)
{
    QPointer<DashboardSidebarActions> self(this);
    if (!m_agentOperations)
        co_return;
    const auto removed = co_await m_agentOperations->deleteAgent(agentId);
    // This object or the dashboard may have gone during the wait. The check on self must come
    // first, since reading m_viewModel needs a living object.
    if (!self || !m_viewModel)
        co_return;
    if (removed) {
        // Local state of the agent is dropped only after the deletion succeeded, so a failed one
        // leaves it as it was.
        m_targets.sessions->removeDeletedAgentState(agentId);
        co_return;
    }
    // An error without text gets a general message that names the agent id.
    m_viewModel->showLastingErrorMessage(removed.error().isEmpty() ? QStringLiteral("Failed to remove agent ") + agentId
                                                                   : removed.error());
}

void DashboardSidebarActions::selectCreatedAgent(const QString &agentId)
{
    if (!m_viewModel)
        return;
    // The reload is requested and agentCreated is emitted right away; only the selection waits for
    // the delay.
    m_viewModel->loadAvailableAgents();
    emit agentCreated(agentId);
    // With this object as context, the timer does not fire after its destruction. The dashboard
    // can still vanish during the delay, hence the second check inside.
    QTimer::singleShot(selectCreatedAgentDelayMs, this, [this, agentId] {
        if (!m_viewModel)
            return;
        m_targets.sessions->setSelectedAgentId(agentId);
        m_viewModel->selectTab(DashboardTab::Chat);
    });
}

void DashboardSidebarActions::loadSettingsShortcutData()
{
    if (m_viewModel)
        SettingsShortcutPreload::run(m_targets.budgets, m_targets.accounts->membership(), m_targets.accounts->auth());
}

