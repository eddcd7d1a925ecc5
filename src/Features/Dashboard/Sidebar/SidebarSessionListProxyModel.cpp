/*
 * Narrows a chat list to the unpinned chats of one project, or of none, and filters again when the
 * project id changes.
 */
#include "Features/Dashboard/Sidebar/SidebarSessionListProxyModel.h"

#include "Features/Sessions/Models/ChatSessionMetadata.h"

SidebarSessionListProxyModel::SidebarSessionListProxyModel(QObject *parent)
    : ChatSessionListProxyModel(parent)
{
}

void SidebarSessionListProxyModel::setProjectId(const QString &projectId)
{
    if (m_projectId == projectId)
        return;
    m_projectId = projectId;
    // The filter reads m_projectId, so the new id must be stored first.
    invalidateFilter();
    emit projectIdChanged();
}

bool SidebarSessionListProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const ChatSessionMetadata *chat = sourceParent.isValid() ? nullptr : chatAt(sourceRow);
    if (!chat || chat->isPinned)
        return false;
    // List "p1" refuses a chat of "p2" and one without a project; an empty id lets the latter
    // through.
    if (chat->projectId ? *chat->projectId != m_projectId : !m_projectId.isEmpty())
        return false;
    return acceptsChat(*chat);
}
