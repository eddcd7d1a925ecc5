/*
 * Narrows the rows of a ChatSessionListModel by agent, pin, archive state and title. Each setter
 * stores its value, runs the filter again and only then announces the property, so listeners
 * already find the new rows. The tests read a chat through a typed pointer to the source, taken
 * when the source is set.
 */
#include "Features/Sessions/ViewModels/ChatSessionListProxyModel.h"

#include "Features/Sessions/Models/ChatSessionSearch.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Sessions/ViewModels/ChatSessionListModel.h"

ChatSessionListProxyModel::ChatSessionListProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // A chat that is renamed, pinned or archived enters or leaves the list as soon as the source
    // reports the change.
    setDynamicSortFilter(true);
    // count is just rowCount(), so the signals that can alter the rows stand in for its own. It
    // may therefore fire while the number stays the same.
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
    // The raw texts are compared above, so going from "ab" to "ab " filters again although the
    // needle stays "ab".
    m_searchNeedle = searchText.trimmed();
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
    // A filtered-out chat maps to an invalid index, whose row is -1.
    return mapFromSource(source->index(sourceRow, 0)).row();
}

void ChatSessionListProxyModel::setSourceModel(QAbstractItemModel *source)
{
    // Set before the base class resets the model: a listener to that reset may read count, which
    // runs the filter and needs m_chats.
    m_chats = qobject_cast<ChatSessionListModel *>(source);
    QSortFilterProxyModel::setSourceModel(source);
}

const ChatSessionMetadata *ChatSessionListProxyModel::chatAt(int sourceRow) const
{
    return m_chats ? m_chats->chatAt(sourceRow) : nullptr;
}

bool ChatSessionListProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // The source is flat, so a row below a valid parent has no chat and is refused.
    const ChatSessionMetadata *chat = sourceParent.isValid() ? nullptr : chatAt(sourceRow);
    return chat && acceptsChat(*chat);
}

bool ChatSessionListProxyModel::acceptsChat(const ChatSessionMetadata &chat) const
{
    if (!m_agentId.isEmpty() && chat.agentId != m_agentId)
        return false;
    if (m_pinnedOnly && !chat.isPinned)
        return false;
    return ChatSessionSearch::matches(chat.isArchived, chat.title, m_searchNeedle, m_filter);
}
