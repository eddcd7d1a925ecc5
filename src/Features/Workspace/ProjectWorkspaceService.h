#pragma once

#include "Features/Sessions/Models/AgentProjectBinding.h"
#include "Features/Sessions/Models/ProjectRecord.h"
#include "Features/Workspace/ProjectRegistryStore.h"
#include "Features/Workspace/SemanticRepoMapService.h"

#include <QHash>
#include <QList>
#include <QString>

#include <expected>

// Projects bound to agents: pure map updates, and the registry they are saved to.
class ProjectWorkspaceService
{
public:
    using ProjectsById = QHash<QString, ProjectRecord>;
    using BindingsByAgent = QHash<QString, QList<AgentProjectBinding>>;

    struct Attachment
    {
        ProjectRecord project;
        ProjectsById projectsById;
        BindingsByAgent bindingsByAgent;
    };

    explicit ProjectWorkspaceService(ProjectRegistryStore registryStore = {}, SemanticRepoMapService repoMapService = {});

    const ProjectRegistryStore &registryStore() const { return m_registryStore; }
    // Never called here: the dashboard writes an attached project's manifest through it.
    const SemanticRepoMapService &repoMapService() const { return m_repoMapService; }

    // Reuses the project with the same folder or makes one, and binds it to the agent.
    Attachment attachProject(const QString &folderPath, const QString &agentId, ProjectsById projectsById,
                             BindingsByAgent bindingsByAgent) const;
    BindingsByAgent toggleCollapse(const QString &agentId, const QString &projectId, BindingsByAgent bindingsByAgent) const;
    // The agent keeps its key, possibly with an empty list; the record stays.
    BindingsByAgent removeProject(const QString &projectId, const QString &agentId, BindingsByAgent bindingsByAgent) const;
    std::expected<void, QString> saveRegistry(const QList<ProjectRecord> &projects,
                                              const BindingsByAgent &bindingsByAgent) const;

private:
    ProjectRegistryStore m_registryStore;
    SemanticRepoMapService m_repoMapService;
};
