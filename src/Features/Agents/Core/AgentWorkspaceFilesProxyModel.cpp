/*
 * Narrows the file list to one group by asking each source row for its optional flag.
 */
#include "AgentWorkspaceFilesProxyModel.h"

#include "Features/Agents/Core/AgentWorkspaceFilesModel.h"

void AgentWorkspaceFilesProxyModel::setGroup(Group group)
{
    if (m_group == group)
        return;
    m_group = group;
    // Runs after m_group is set, because refiltering calls filterAcceptsRow(), which reads it.
    invalidateFilter();
    Q_EMIT groupChanged();
}

bool AgentWorkspaceFilesProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_group == Group::All)
        return true;
    const bool optional =
        sourceModel()->index(sourceRow, 0, sourceParent).data(AgentWorkspaceFilesModel::IsOptionalRole).toBool();
    return optional == (m_group == Group::Optional);
}
