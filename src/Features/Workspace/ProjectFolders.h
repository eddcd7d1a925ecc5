#pragma once

#include "Features/Workspace/ProjectFolderOperations.h"
#include "Features/Workspace/ProjectWorkspaceService.h"

#include <QObject>

// Project folders bound to agents: the registry read into the chat lists,
// and the sidebar's attach, collapse, reveal and remove.
class ProjectFolders : public QObject
{
    Q_OBJECT

public:
    explicit ProjectFolders(ProjectFolderOperations operations, QObject *parent = nullptr);

    void load();
    // The folder comes from the view's folder dialog.
    void attach(const QString &folderPath, const QString &agentId);
    void reveal(const QString &projectId) const;
    void toggleCollapse(const QString &agentId, const QString &projectId);
    void remove(const QString &projectId, const QString &agentId);
    int chatCount(const QString &projectId, const QString &agentId) const;

private:
    bool save();

    ProjectFolderOperations m_operations;
    ProjectWorkspaceService m_service;
};
