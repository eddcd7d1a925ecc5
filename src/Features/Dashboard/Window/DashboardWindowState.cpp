/*
 * Holds the main window's state around the pages and keeps the derived parts current. Signals from
 * the dashboard, the navigation and the chat state lead to two refresh methods, which recompute
 * the title with its message list and the workspace folder from scratch. Setters return early when
 * nothing changes, which keeps two-way bindings from looping. The inspector column is a separate
 * state object that learns here whether the chat page shows.
 */
#include "Features/Dashboard/Window/DashboardWindowState.h"

#include "Features/Agents/Core/AgentWorkspaceLocator.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/Terminal/TerminalSessionHost.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/InspectorColumnState.h"
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"
#include "Features/Dashboard/Window/SessionTitleUserMessageListModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Workspace/Inspector/InspectorBus.h"
#include "Localization/I18n.h"

#include <QFileInfo>
#include <QDir>
#include <QSettings>
#include <algorithm>

DashboardWindowState::DashboardWindowState(DashboardViewModel *dashboard, SessionNavigationState *navigation,
                                           ChatRuntimeState *chat)
    : QObject(dashboard)
    , m_dashboard(dashboard)
    , m_navigation(navigation)
    , m_chat(chat)
    , m_inspector(new InspectorColumnState(this))
    , m_inspectorBus(new InspectorBus(this))
    , m_recommendedExtras(new RecommendedExtrasPrompt(this))
    , m_userMessages(new SessionTitleUserMessageListModel(this))
    , m_terminalSessions(new TerminalSessionHost(this))
{
    connect(dashboard, &DashboardViewModel::selectedTabChanged, this, &DashboardWindowState::followSelectedTab);
    const auto refreshAll = [this] {
        refreshSessionTitle();
        refreshWorkspaceRoot();
    };
    connect(navigation, &SessionNavigationState::selectedAgentIdChanged, this, refreshAll);
    // The terminal runs in the agent's workspace: picking another agent closes it.
    connect(navigation, &SessionNavigationState::selectedAgentIdChanged, this, [this] {
        // Returns early when the terminal is already closed, so the signal below is sent
        // separately: the workspace path depends on the agent and must be reread either way.
        setTerminalOpen(false);
        Q_EMIT terminalChanged();
    });
    connect(navigation, &SessionNavigationState::selectedSessionIdByAgentChanged, this, refreshAll);
    connect(navigation, &SessionNavigationState::sessionsByAgentChanged, this, refreshAll);
    // Project records feed the folder's name and path but not the title, so the title is not
    // refreshed here.
    connect(navigation, &SessionNavigationState::projectsByIdChanged, this, &DashboardWindowState::refreshWorkspaceRoot);
    // Only the selected agent's messages feed the chip; replies streaming
    // elsewhere cost nothing here.
    const auto refreshForAgent = [this](const QString &agentId) {
        if (agentId == m_navigation->selectedAgentId())
            refreshSessionTitle();
    };
    connect(chat, &ChatRuntimeState::agentMessagesReset, this, refreshForAgent);
    connect(chat, &ChatRuntimeState::agentMessageReplaced, this, refreshForAgent);
    connect(chat, &ChatRuntimeState::agentMessageAppended, this, refreshForAgent);
    // Signals report only later changes, so the starting values are filled in by hand.
    m_inspector->setChatPageShowing(chatPageShowing());
    refreshAll();
}

void DashboardWindowState::previewFileInInspector(const QString &path)
{
    // The column decides what goes into the request and calls this back before it starts to open.
    m_inspector->requestFilePreview(path, [this](const QVXFilePreviewRequest &request) { m_inspectorBus->post(request); });
}

bool DashboardWindowState::chatPageShowing() const
{
    return isChatPage(m_dashboard->selectedTab());
}

void DashboardWindowState::followSelectedTab()
{
    // The inspector still holds the previous page's answer, so it is read before being
    // overwritten. Moving between two pages other than the chat leaves both values false and sends
    // no signal.
    const bool wasShowing = m_inspector->chatPageShowing();
    m_inspector->setChatPageShowing(chatPageShowing());
    if (wasShowing != chatPageShowing())
        Q_EMIT chatPageShowingChanged();
    // The title is empty off the chat page, so each tab change can alter it.
    refreshSessionTitle();
}

void DashboardWindowState::setTerminalOpen(bool open)
{
    if (m_terminalOpen == open)
        return;
    m_terminalOpen = open;
    // The shell is ended before listeners hear that the panel closed.
    if (!open)
        m_terminalSessions->close();
    Q_EMIT terminalChanged();
}

void DashboardWindowState::setTerminalHeight(double height)
{
    if (m_terminalHeight == height)
        return;
    m_terminalHeight = height;
    Q_EMIT terminalChanged();
}

void DashboardWindowState::setRequestedUserMessageJumpId(const QString &messageId)
{
    if (m_requestedUserMessageJumpId == messageId)
        return;
    m_requestedUserMessageJumpId = messageId;
    Q_EMIT requestedUserMessageJumpIdChanged();
}

void DashboardWindowState::setShowCollabPanel(bool show)
{
    if (m_showCollabPanel == show)
        return;
    m_showCollabPanel = show;
    // Saves both panel flags, whichever one changed, before listeners are told.
    rememberCollabPanel();
    Q_EMIT collabPanelChanged();
}

void DashboardWindowState::setCollabPanelCollapsed(bool collapsed)
{
    if (m_collabPanelCollapsed == collapsed)
        return;
    m_collabPanelCollapsed = collapsed;
    rememberCollabPanel();
    Q_EMIT collabPanelChanged();
}

// Written at once: an app that is killed still finds it at the next start.
void DashboardWindowState::rememberCollabPanel() const
{
    QSettings settings;
    settings.setValue(QLatin1String(collabPanelShownKey), m_showCollabPanel);
    settings.setValue(QLatin1String(collabPanelCollapsedKey), m_collabPanelCollapsed);
    settings.sync();
}

void DashboardWindowState::dragCollabPanel(double translation)
{
    // The travel is added to the width at the drag's start, not the current one, so repeated calls
    // do not add up. From 320, a travel of 250 gives 570 and is held at 500; a travel of -150
    // gives 170 and is held at 220.
    const double width = std::clamp(m_collabDragStartWidth + translation, collabPanelMinWidth, collabPanelMaxWidth);
    if (m_collabPanelWidth == width)
        return;
    m_collabPanelWidth = width;
    Q_EMIT collabPanelChanged();
}

void DashboardWindowState::endCollabPanelDrag()
{
    // Makes the reached width the base of the next drag; without this, the next drag would jump
    // back to the old starting width.
    m_collabDragStartWidth = m_collabPanelWidth;
}

// Title and messages start empty and are filled only on the chat page, so leaving that page clears
// both.
void DashboardWindowState::refreshSessionTitle()
{
    QString title;
    QList<ChatMessage> messages;
    if (chatPageShowing()) {
        messages = m_chat->messages(m_navigation->selectedAgentId());
        // A session without messages gets no title, even if its metadata has one.
        if (const auto meta = m_navigation->selectedSessionMetadata(); meta && !messages.isEmpty())
            title = meta->title.trimmed();
    }
    // Stands before the early return, because messages can change while the title stays the same.
    m_userMessages->setMessages(messages);
    if (m_sessionTitle == title)
        return;
    m_sessionTitle = title;
    Q_EMIT sessionTitleChanged();
}

// Picks the folder in order: the session's project if its record is known, else the project root
// kept in the session's metadata, else the agent's workspace. Name, path and the bound flag are
// worked out together and published with one signal.
void DashboardWindowState::refreshWorkspaceRoot()
{
    const SessionNavigationState *navigation = m_navigation;
    QString name = I18n::t(QStringLiteral("dashboard.workspace.agentWorkspace"));
    QString path;
    bool projectBound = false;
    const auto meta = m_navigation->selectedSessionMetadata();
    const ProjectsById projects = navigation->projectsById();
    // A session can name a project that has no record; it then falls through to the root in its
    // own metadata.
    if (meta && meta->projectId && projects.contains(*meta->projectId)) {
        const ProjectRecord project = projects.value(*meta->projectId);
        name = project.displayName;
        path = project.rootPath;
        projectBound = true;
    } else if (meta && meta->projectRoot && !meta->projectRoot->isEmpty()) {
        path = *meta->projectRoot;
        projectBound = true;
        const QString displayName = meta->projectDisplayName.value_or(QString()).trimmed();
        // cleanPath drops a trailing slash, after which fileName would otherwise be empty:
        // "/home/me/app/" becomes "/home/me/app" and yields "app".
        name = displayName.isEmpty() ? QFileInfo(QDir::cleanPath(path)).fileName() : displayName;
    } else {
        path = AgentWorkspaceLocator::effective(navigation->selectedAgentId());
    }
    // All three are compared, since two agents' workspaces share the same name and may differ only
    // in path.
    if (name == m_workspaceRootName && path == m_workspaceRootPath && projectBound == m_workspaceRootIsProjectBound)
        return;
    m_workspaceRootName = name;
    m_workspaceRootPath = path;
    m_workspaceRootIsProjectBound = projectBound;
    Q_EMIT workspaceRootChanged();
}

QString DashboardWindowState::terminalWorkspacePath() const
{
    // Looked up on each read and not stored, so bindings depend on terminalChanged being sent when
    // the agent changes.
    return AgentWorkspaceLocator::resolve(m_navigation->selectedAgentId());
}

void DashboardWindowState::openSettingsSection(SettingsPageSection section)
{
    // An empty optional equals no section, so opening Profile from the app still counts as a
    // change, although settingsSection already reads as Profile.
    if (m_settingsSection == section)
        return;
    m_settingsSection = section;
    Q_EMIT presentationChanged();
}

void DashboardWindowState::returnToApp()
{
    if (!m_settingsSection)
        return;
    // An empty optional is what marks the settings as closed; no separate flag exists.
    m_settingsSection.reset();
    Q_EMIT presentationChanged();
}
