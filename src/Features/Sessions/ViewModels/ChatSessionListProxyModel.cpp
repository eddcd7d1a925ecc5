#include "Features/Sessions/ViewModels/ChatSessionListProxyModel.h"

#include "Features/Sessions/Models/ChatSessionSearch.h"
#include "Features/Sessions/ViewModels/ChatSessionListModel.h"

#include <QDateTime>

ChatSessionListProxyModel::ChatSessionListProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    sort(0);
    for (auto rowsMoved : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, rowsMoved, this, &ChatSessionListProxyModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ChatSessionListProxyModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ChatSessionListProxyModel::countChanged);
}

void ChatSessionListProxyModel::setFilter(ChatSessionListFilter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    invalidateFilter();
    emit filterChanged();
}

void ChatSessionListProxyModel::setPinnedOnly(bool pinnedOnly)
{
    if (m_pinnedOnly == pinnedOnly)
        return;
    m_pinnedOnly = pinnedOnly;
    invalidateFilter();
    emit pinnedOnlyChanged();
}

void ChatSessionListProxyModel::setSearchText(const QString &searchText)
{
    if (m_searchText == searchText)
        return;
    m_searchText = searchText;
    invalidateFilter();
    emit searchTextChanged();
}

void ChatSessionListProxyModel::setAgentId(const QString &agentId)
{
    if (m_agentId == agentId)
        return;
    m_agentId = agentId;
    invalidateFilter();
    emit agentIdChanged();
}

int ChatSessionListProxyModel::rowOf(const QString &sessionId) const
{
    const auto *source = qobject_cast<const ChatSessionListModel *>(sourceModel());
    const int sourceRow = source ? source->rowOf(sessionId) : -1;
    if (sourceRow < 0)
        return -1;
    return mapFromSource(source->index(sourceRow, 0)).row();
}

bool ChatSessionListProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!m_agentId.isEmpty() && row.data(ChatSessionListModel::AgentIdRole).toString() != m_agentId)
        return false;
    if (m_pinnedOnly && !row.data(ChatSessionListModel::IsPinnedRole).toBool())
        return false;
    return ChatSessionSearch::matches(row.data(ChatSessionListModel::IsArchivedRole).toBool(),
                                      row.data(ChatSessionListModel::TitleRole).toString(), m_searchText, m_filter);
}

bool ChatSessionListProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const bool leftPinned = left.data(ChatSessionListModel::IsPinnedRole).toBool();
    const bool rightPinned = right.data(ChatSessionListModel::IsPinnedRole).toBool();
    const QDateTime leftUpdated = left.data(ChatSessionListModel::UpdatedAtRole).toDateTime();
    const QDateTime rightUpdated = right.data(ChatSessionListModel::UpdatedAtRole).toDateTime();
    if (ChatSessionSearch::precedes(leftPinned, leftUpdated, rightPinned, rightUpdated))
        return true;
    if (ChatSessionSearch::precedes(rightPinned, rightUpdated, leftPinned, leftUpdated))
        return false;
    // Equal keys keep the source order, so a list never reshuffles ties.
    return left.row() < right.row();
}
