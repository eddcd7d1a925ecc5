// Project folders bound to agents, and the clean-up after an agent was deleted.
#include "Features/Dashboard/DashboardViewModel.h"

#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Localization/I18n.h"

#include <QDesktopServices>
#include <QUrl>

void DashboardViewModel::loadProjectRegistry()
{
    const auto snapshot = m_projectWorkspaceService.registryStore().load();
    if (!snapshot)
        return;
    ProjectsById projects;
    for (const ProjectRecord &project : snapshot->projects)
        projects.insert(project.id, project);
    ProjectBindingsByAgent bindings;
    for (const AgentProjectBinding &binding : snapshot->bindings)
        bindings[binding.agentId].append(binding);
    sessionState()->setProjectsById(projects);
    sessionState()->setProjectBindingsByAgent(bindings);
}

// The maps in memory keep the change either way; the user learns that it
// will not survive a restart.
bool DashboardViewModel::saveProjectRegistry()
{
    const auto saved = m_projectWorkspaceService.saveRegistry(sessionState()->projectsById().values(),
                                                             sessionState()->projectBindingsByAgent());
    if (saved)
        return true;
    logChat(QStringLiteral("PROJECT_REGISTRY_SAVE_FAILED: ") + saved.error());
    showErrorMessage(I18n::format(QStringLiteral("dashboard.project.registrySaveFailed"),
                                  QStringLiteral("Could not save the project list: %s"), {saved.error()}));
    return false;
}

void DashboardViewModel::attachProject(const QString &folderPath, const QString &agentId)
{
    const ProjectWorkspaceService::Attachment attachment = m_projectWorkspaceService.attachProject(
        folderPath, agentId, sessionState()->projectsById(), sessionState()->projectBindingsByAgent());
    sessionState()->setProjectsById(attachment.projectsById);
    sessionState()->setProjectBindingsByAgent(attachment.bindingsByAgent);
    const bool saved = saveProjectRegistry();
    rebuildSessionsMirror();
    createNewSession(agentId, attachment.project.id);
    // Written after the registry, without the user waiting for it.
    m_projectWorkspaceService.repoMapService().bootstrapProject(attachment.project);
    if (saved)
        showSuccessMessage(I18n::format(QStringLiteral("dashboard.project.attached"), std::nullopt,
                                        {agentDisplayName(agentId), attachment.project.displayName}));
}

void DashboardViewModel::revealProjectInFinder(const QString &projectId)
{
    const ProjectsById projects = sessionState()->projectsById();
    if (const auto project = projects.constFind(projectId); project != projects.cend())
        QDesktopServices::openUrl(QUrl::fromLocalFile(project->rootPath));
}

void DashboardViewModel::toggleProjectCollapse(const QString &agentId, const QString &projectId)
{
    sessionState()->setProjectBindingsByAgent(
        m_projectWorkspaceService.toggleCollapse(agentId, projectId, sessionState()->projectBindingsByAgent()));
    saveProjectRegistry();
    rebuildSessionsMirror();
}

void DashboardViewModel::dropConversations(const QSet<QUuid> &sessionIds)
{
    QSet<QUuid> loading = chatState()->loadingSessionIds();
    for (const QUuid &sessionId : sessionIds) {
        cancelTasks(sessionId);
        chatState()->removeInactiveSession(sessionId);
        loading.remove(sessionId);
    }
    chatState()->setLoadingSessionIds(loading);
}

int DashboardViewModel::projectChatCount(const QString &projectId, const QString &agentId) const
{
    const QList<ChatSessionMetadata> &index = chatSessionStore()->index();
    return int(std::ranges::count_if(index, [&](const ChatSessionMetadata &entry) {
        return entry.agentId == agentId && entry.projectId == projectId;
    }));
}

void DashboardViewModel::removeProject(const QString &projectId, const QString &agentId)
{
    QSet<QUuid> removed;
    for (const ChatSessionMetadata &entry : chatSessionStore()->index()) {
        if (entry.agentId == agentId && entry.projectId == projectId)
            removed.insert(entry.id);
    }
    const auto pending = m_pendingSessionMetadataByAgent.constFind(agentId);
    if (pending != m_pendingSessionMetadataByAgent.cend() && pending->projectId == projectId) {
        removed.insert(pending->id);
        m_pendingSessionMetadataByAgent.remove(agentId);
    }
    const auto selected = selectedSessionId(agentId);
    const bool selectedRemoved = selected && removed.contains(*selected);

    dropConversations(removed);
    for (const QUuid &sessionId : removed) {
        const QString key = QStringLiteral("agent:%1:project:%2:%3")
                                .arg(agentId, projectId, sessionId.toString(QUuid::WithoutBraces))
                                .toLower();
        m_composerState->appliedSessionModels.remove(key);
    }
    chatSessionStore()->deleteSessions(agentId, projectId);
    sessionState()->setProjectBindingsByAgent(
        m_projectWorkspaceService.removeProject(projectId, agentId, sessionState()->projectBindingsByAgent()));
    if (m_activeProjectIdByAgent.value(agentId) == projectId)
        m_activeProjectIdByAgent.remove(agentId);
    if (selectedRemoved) {
        selectSession(agentId, std::nullopt);
        chatState()->setMessages(agentId, {});
        m_shouldSuppressNextSessionSwitchBottomScroll = true;
        promoteNextSession(agentId, std::nullopt);
    }
    saveProjectRegistry();
    rebuildSessionsMirror();
    m_chatViewModel->recomputeIsSendingMessage();
}

void DashboardViewModel::removeDeletedAgentState(const QString &agentId)
{
    QSet<QUuid> sessions;
    for (const ChatSessionMetadata &entry : sessionState()->sessionsByAgent().value(agentId))
        sessions.insert(entry.id);
    for (const ChatSessionMetadata &entry : chatSessionStore()->index()) {
        if (entry.agentId == agentId)
            sessions.insert(entry.id);
    }
    dropConversations(sessions);

    QHash<QString, QList<ChatMessage>> live = chatState()->chatMessagesByAgent();
    if (live.remove(agentId))
        chatState()->setChatMessagesByAgent(live);
    selectSession(agentId, std::nullopt);
    m_pendingSessionMetadataByAgent.remove(agentId);
    SessionsByAgent lists = sessionState()->sessionsByAgent();
    lists.remove(agentId);
    sessionState()->setSessionsByAgent(lists);
    if (selectedAgentId() == agentId) {
        setSelectedAgentId(QStringLiteral("main"));
        selectTab(DashboardTab::Chat);
    }

    chatSessionStore()->loadIndex();
    rebuildSessionsMirror();
    lists = sessionState()->sessionsByAgent();
    lists.remove(agentId);
    sessionState()->setSessionsByAgent(lists);
    m_chatViewModel->recomputeIsSendingMessage();
}
