/*
 * Keeps the project and binding maps in the navigation state, the registry file and the sidebar's
 * lists in step. load() fills the maps from the file; a change then takes them from the navigation
 * state, lets the service work out new ones, puts those back, saves and has the lists read again.
 * The new maps must be set before save(), which writes what the navigation state holds. load()
 * belongs before the first change, as a save from maps not yet filled would drop the stored
 * projects.
 */
#include "Features/Workspace/ProjectFolders.h"

#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Localization/I18n.h"

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>

ProjectFolders::ProjectFolders(ProjectFolderOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
{
}

void ProjectFolders::load()
{
    const auto snapshot = m_service.registryStore().load();
    // Without a usable registry the maps stay as they are.
    if (!snapshot)
        return;
    ProjectsById projects;
    for (const ProjectRecord &project : snapshot->projects)
        projects.insert(project.id, project);
    // Regrouped by agent, since the file holds one flat list; each agent's bindings keep their
    // order in the file.
    ProjectBindingsByAgent bindings;
    for (const AgentProjectBinding &binding : snapshot->bindings)
        bindings[binding.agentId].append(binding);
    m_operations.navigation->setProjectsById(projects);
    m_operations.navigation->setProjectBindingsByAgent(bindings);
}

// The maps in memory keep the change either way; the user learns that it
// will not survive a restart.
bool ProjectFolders::save()
{
    const auto saved = m_service.saveRegistry(m_operations.navigation->projectsById().values(),
                                                             m_operations.navigation->projectBindingsByAgent());
    if (saved)
        return true;
    m_operations.log(QStringLiteral("PROJECT_REGISTRY_SAVE_FAILED: ") + saved.error());
    m_operations.showError(I18n::format(QStringLiteral("dashboard.project.registrySaveFailed"),
                                        QStringLiteral("Could not save the project list: %s"), {saved.error()}));
    return false;
}

void ProjectFolders::attach(const QString &folderPath, const QString &agentId)
{
    const ProjectWorkspaceService::Attachment attachment = m_service.attachProject(
        folderPath, agentId, m_operations.navigation->projectsById(), m_operations.navigation->projectBindingsByAgent());
    m_operations.navigation->setProjectsById(attachment.projectsById);
    m_operations.navigation->setProjectBindingsByAgent(attachment.bindingsByAgent);
    // Kept for the notice at the end: a failed save has shown its own error by then, and the
    // folder is attached in memory all the same, so the chat still starts.
    const bool saved = save();
    m_operations.sessionsChanged();
    m_operations.startChat(agentId, attachment.project.id);
    // Written after the registry, without the user waiting for it.
    m_service.repoMapService().bootstrapProject(attachment.project);
    if (saved)
        m_operations.showSuccess(I18n::format(QStringLiteral("dashboard.project.attached"), std::nullopt,
                                              {m_operations.agentName(agentId), attachment.project.displayName}));
}

void ProjectFolders::reveal(const QString &projectId) const
{
    const ProjectsById projects = m_operations.navigation->projectsById();
    // An id with no project in the map opens nothing.
    if (const auto project = projects.constFind(projectId); project != projects.cend())
        QDesktopServices::openUrl(QUrl::fromLocalFile(project->rootPath));
}

void ProjectFolders::toggleCollapse(const QString &agentId, const QString &projectId)
{
    m_operations.navigation->setProjectBindingsByAgent(
        m_service.toggleCollapse(agentId, projectId, m_operations.navigation->projectBindingsByAgent()));
    save();
    m_operations.sessionsChanged();
}

int ProjectFolders::chatCount(const QString &projectId, const QString &agentId) const
{
    const QList<ChatSessionMetadata> &index = m_operations.store->index();
    // Several agents can be bound to one project, so both ids must match.
    return int(std::ranges::count_if(index, [&](const ChatSessionMetadata &entry) {
        return entry.agentId == agentId && entry.projectId == projectId;
    }));
}

void ProjectFolders::remove(const QString &projectId, const QString &agentId)
{
    m_operations.forgetChats(projectId, agentId);
    // Only this agent's binding goes; the project record stays in the map, so attaching the same
    // folder later finds its old id again.
    m_operations.navigation->setProjectBindingsByAgent(
        m_service.removeProject(projectId, agentId, m_operations.navigation->projectBindingsByAgent()));
    save();
    m_operations.sessionsChanged();
}
