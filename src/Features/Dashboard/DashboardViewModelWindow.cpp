#include "Features/Dashboard/DashboardViewModel.h"

#include "Core/Command/OrvaneService.h"
#include "DesignSystem/Components/NextFrame.h"
#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Collab/ViewModels/CollabEngineHost.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"

#include <QDesktopServices>
#include <QDir>
#include <QSettings>
#include <QTextStream>
#include <QUrl>
#include <algorithm>
#include <utility>

void DashboardViewModel::returnToChatPage()
{
    SessionNavigationState *navigation = sessionState();
    const QString agentId = navigation->selectedAgentId();
    const SelectedSessionIdByAgent selected = navigation->selectedSessionIdByAgent();
    if (const auto sessionId = selected.constFind(agentId); sessionId != selected.cend()) {
        SessionIdSet unread = navigation->unreadSessionIds();
        if (unread.remove(*sessionId))
            navigation->setUnreadSessionIds(unread);
    }
    QTextStream out(stdout);
    out << "[TAB_CHANGE] Switching to Chat: currentAgent=" << agentId << ", msgCount=" << m_sessions->chatMessages().size()
        << Qt::endl;
    loadAvailableAgents();
    const AgentOptionList agents = navigation->availableAgents();
    const bool stillThere =
        std::any_of(agents.cbegin(), agents.cend(), [&](const AgentOption &agent) { return agent.id == agentId; });
    if (!stillThere)
        return;
    navigation->setSelectedAgentId(agentId);
    out << "[TAB_CHANGE] Restored agent: " << agentId << ", newMsgCount=" << m_sessions->chatMessages().size() << Qt::endl;
}

void DashboardViewModel::openSelectedWorkspaceFolder()
{
    const QString folder = AgentWorkspaceLocator::resolve(sessionState()->selectedAgentId());
    QDir().mkpath(folder); // a folder that cannot be made is left to the file manager to report
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// The view's end is watched here, not in a QML destruction handler: that
// handler can run inside a garbage collection of the JavaScript heap, where
// calling into C++ corrupts the heap.
void DashboardViewModel::windowAppeared(QObject *view)
{
    if (!view)
        return;
    // The sidebar is built; its chats come in this first frame when the store has read them.
    m_sessionNavigationViewModel->chatSessionStore()->publishIndexIfRead();
    // Its agent groups and the chat's agent picker list the agents of the core's configuration.
    if (!std::exchange(m_agentsListedForWindow, false))
        loadAvailableAgents();
    restoreCollabPanel();
    // What starts core commands and requests waits for the window's frame.
    NextFrame::afterShown(view, view, [this, view] { startWindowWork(view); });
}

void DashboardViewModel::windowWillAppear()
{
    loadAvailableAgents();
    m_agentsListedForWindow = true;
}

void DashboardViewModel::startWindowWork(QObject *view)
{
    preloadSettingsShortcutData();
    if (!m_orvaneService)
        return;
    m_orvaneService->startMonitoring(5.0);
    m_windowState->recommendedExtras()->follow(m_orvaneService);
    connect(view, &QObject::destroyed, m_orvaneService, &OrvaneService::stopMonitoring);
}

void DashboardViewModel::dismissError()
{
    if (!m_showError)
        return;
    m_showError = false;
    Q_EMIT toastsChanged();
}

void DashboardViewModel::restoreCollabPanel()
{
    const QSettings settings;
    if (m_collab->engine() || !settings.value(QLatin1String(DashboardWindowState::collabPanelShownKey)).toBool())
        return;
    CollabViewModel *collab = m_collab->getOrCreate();
    if (collab->sessionHistory().isEmpty())
        return;
    collab->switchToSession(collab->sessionHistory().first());
    m_windowState->setCollabPanelCollapsed(settings.value(QLatin1String(DashboardWindowState::collabPanelCollapsedKey)).toBool());
    m_windowState->setShowCollabPanel(true);
}
