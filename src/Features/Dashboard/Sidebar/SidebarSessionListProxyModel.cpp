#include "Features/Dashboard/Sidebar/SidebarSessionListProxyModel.h"

#include "Features/Sessions/ViewModels/ChatSessionListModel.h"

SidebarSessionListProxyModel::SidebarSessionListProxyModel(QObject *parent)
    : ChatSessionListProxyModel(parent)
{
}

void SidebarSessionListProxyModel::setProjectId(const QString &projectId)
{
    if (m_projectId == projectId)
        return;
    m_projectId = projectId;
    invalidateFilter();
    emit projectIdChanged();
}

bool SidebarSessionListProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    if (row.data(ChatSessionListModel::IsPinnedRole).toBool())
        return false;
    if (row.data(ChatSessionListModel::ProjectIdRole).toString() != m_projectId)
        return false;
    return ChatSessionListProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
