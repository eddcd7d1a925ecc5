/*
 * Works out new project and binding maps without keeping any: callers hand theirs in by value and
 * take the changed copies back, so nothing changes for them until they store the result. Nothing
 * reaches the disk until saveRegistry() flattens the maps into one snapshot for the registry
 * store. The service itself holds only that store and the repo map service, and lends both to its
 * callers.
 */
#include "Features/Workspace/ProjectWorkspaceService.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

ProjectWorkspaceService::ProjectWorkspaceService(ProjectRegistryStore registryStore,
                                                 SemanticRepoMapService repoMapService)
    : m_registryStore(std::move(registryStore))
    , m_repoMapService(std::move(repoMapService))
{
}

ProjectWorkspaceService::Attachment ProjectWorkspaceService::attachProject(const QString &folderPath,
                                                                           const QString &agentId,
                                                                           ProjectsById projectsById,
                                                                           BindingsByAgent bindingsByAgent) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The match below compares whole strings, so the path is made absolute and tidied first:
    // "/home/a/x/../code/" becomes "/home/a/code".
    const QString rootPath = QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath());

    ProjectRecord project;
    bool found = false;
    for (const ProjectRecord &existing : std::as_const(projectsById)) {
        if (existing.rootPath == rootPath) {
            project = existing;
            found = true;
            break;
        }
    }
    if (!found) {
        // Upper case matters: manifestPath() in the repo map service takes no other form of the
        // id.
        project.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        project.rootPath = rootPath;
        project.createdAt = now;
        project.indexVersion = 1;
    }
    // Worked out anew on each attach, also for a known project. A root such as "/" has no last
    // component and shows its whole path.
    const QString lastComponent = QFileInfo(rootPath).fileName();
    project.displayName = lastComponent.isEmpty() ? rootPath : lastComponent;
    project.lastOpenedAt = now;
    project.indexStatus = ProjectIndexStatus::ready;
    projectsById.insert(project.id, project);

    QList<AgentProjectBinding> &bindings = bindingsByAgent[agentId];
    const auto binding = std::find_if(bindings.begin(), bindings.end(),
                                      [&](const AgentProjectBinding &b) { return b.projectId == project.id; });
    // Attaching the same folder again only renews the time, leaving the collapsed state and
    // sortOrder alone. A new binding takes the list's size before the append as its sortOrder, so
    // one added to a list of two gets 2.
    if (binding != bindings.end())
        binding->lastOpenedAt = now;
    else
        bindings.append({agentId, project.id, false, qint64(bindings.size()), now});
    return {project, projectsById, bindingsByAgent};
}

ProjectWorkspaceService::BindingsByAgent ProjectWorkspaceService::toggleCollapse(const QString &agentId,
                                                                                 const QString &projectId,
                                                                                 BindingsByAgent bindingsByAgent) const
{
    // Checked first because indexing a missing agent would add an empty list for it.
    if (!bindingsByAgent.contains(agentId))
        return bindingsByAgent;
    for (AgentProjectBinding &binding : bindingsByAgent[agentId]) {
        if (binding.projectId == projectId) {
            binding.isCollapsed = !binding.isCollapsed;
            break;
        }
    }
    return bindingsByAgent;
}

ProjectWorkspaceService::BindingsByAgent ProjectWorkspaceService::removeProject(const QString &projectId,
                                                                                const QString &agentId,
                                                                                BindingsByAgent bindingsByAgent) const
{
    if (bindingsByAgent.contains(agentId))
        bindingsByAgent[agentId].removeIf([&](const AgentProjectBinding &b) { return b.projectId == projectId; });
    return bindingsByAgent;
}

std::expected<void, QString> ProjectWorkspaceService::saveRegistry(const QList<ProjectRecord> &projects,
                                                                   const BindingsByAgent &bindingsByAgent) const
{
    // Each binding carries its agentId, so the grouping can be dropped here; an agent with an
    // empty list leaves no trace in the file.
    ProjectRegistryStore::Snapshot snapshot{projects, {}};
    for (const auto &bindings : bindingsByAgent)
        snapshot.bindings.append(bindings);
    return m_registryStore.save(snapshot);
}
