#include "Features/Sessions/ViewModels/ChatSessionListModel.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatSessionStore.h"

#include <QSet>

#include <algorithm>

ChatSessionListModel::ChatSessionListModel(ChatSessionStore *store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    if (!store)
        return;
    // Never waits for the store's first read: the rows come with its indexChanged.
    if (store->isIndexLoaded())
        m_rows = store->index();
    connect(store, &ChatSessionStore::indexChanged, this, &ChatSessionListModel::syncWithStore);
}

int ChatSessionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const ChatSessionMetadata *ChatSessionListModel::chatAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

QVariant ChatSessionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatSessionMetadata &item = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return item.title;
    case SessionIdRole:
        return ChatSessionCoding::uuidText(item.id);
    case AgentIdRole:
        return item.agentId;
    case CreatedAtRole:
        return item.createdAt;
    case UpdatedAtRole:
        return item.updatedAt;
    case MessageCountRole:
        return item.messageCount;
    case IsPinnedRole:
        return item.isPinned;
    case IsArchivedRole:
        return item.isArchived;
    case ProjectIdRole:
        return item.projectId.value_or(QString());
    case ProjectRootRole:
        return item.projectRoot.value_or(QString());
    case ProjectDisplayNameRole:
        return item.projectDisplayName.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatSessionListModel::roleNames() const
{
    return {
        {SessionIdRole, "sessionId"},
        {AgentIdRole, "agentId"},
        {TitleRole, "title"},
        {CreatedAtRole, "createdAt"},
        {UpdatedAtRole, "updatedAt"},
        {MessageCountRole, "messageCount"},
        {IsPinnedRole, "isPinned"},
        {IsArchivedRole, "isArchived"},
        {ProjectIdRole, "projectId"},
        {ProjectRootRole, "projectRoot"},
        {ProjectDisplayNameRole, "projectDisplayName"},
    };
}

int ChatSessionListModel::rowOf(const QString &sessionId) const
{
    const QUuid id = QUuid::fromString(sessionId);
    if (id.isNull())
        return -1;
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == id)
            return int(row);
    }
    return -1;
}

void ChatSessionListModel::syncWithStore()
{
    if (!m_store)
        return;
    const QList<ChatSessionMetadata> &next = m_store->index();
    // The same chats in the same order, as after a chat's fields changed or
    // a read of an unchanged index: rows change in place, with no tables of
    // thousands of ids built to match them.
    const auto sameChat = [](const ChatSessionMetadata &shown, const ChatSessionMetadata &fresh) {
        return shown.id == fresh.id;
    };
    if (!m_rows.isEmpty() && std::equal(m_rows.cbegin(), m_rows.cend(), next.cbegin(), next.cend(), sameChat)) {
        for (qsizetype row = 0; row < m_rows.size(); ++row)
            updateRow(row, next.at(row));
        return;
    }
    // The first entry of an id wins, as a list cannot show one chat twice.
    QHash<QUuid, qsizetype> positions;
    positions.reserve(next.size());
    for (qsizetype i = 0; i < next.size(); ++i)
        positions.insert(next.at(i).id, positions.value(next.at(i).id, i));
    // The first fill, usually thousands of rows: the rows share the store's list.
    if (m_rows.isEmpty() && positions.size() == next.size()) {
        if (next.isEmpty())
            return;
        beginInsertRows({}, 0, int(next.size() - 1));
        m_rows = next;
        endInsertRows();
        return;
    }
    const QList<QUuid> keys = positions.keys();
    removeVanishedRows(QSet<QUuid>(keys.cbegin(), keys.cend()));
    updateChangedRows(positions, next);
    appendNewRows(next);
}

void ChatSessionListModel::removeVanishedRows(const QSet<QUuid> &keptIds)
{
    qsizetype row = m_rows.size() - 1;
    while (row >= 0) {
        if (keptIds.contains(m_rows.at(row).id)) {
            --row;
            continue;
        }
        // One removal per run of adjacent vanished rows.
        const qsizetype last = row;
        while (row > 0 && !keptIds.contains(m_rows.at(row - 1).id))
            --row;
        beginRemoveRows({}, int(row), int(last));
        m_rows.remove(row, last - row + 1);
        endRemoveRows();
        --row;
    }
}

void ChatSessionListModel::updateChangedRows(const QHash<QUuid, qsizetype> &positions,
                                             const QList<ChatSessionMetadata> &next)
{
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        updateRow(row, next.at(positions.value(m_rows.at(row).id)));
}

void ChatSessionListModel::updateRow(qsizetype row, const ChatSessionMetadata &fresh)
{
    const QList<int> roles = changedRoles(m_rows.at(row), fresh);
    if (roles.isEmpty())
        return;
    m_rows[row] = fresh;
    const QModelIndex changed = index(int(row));
    emit dataChanged(changed, changed, roles);
}

void ChatSessionListModel::appendNewRows(const QList<ChatSessionMetadata> &next)
{
    QSet<QUuid> shown;
    for (const ChatSessionMetadata &item : std::as_const(m_rows))
        shown.insert(item.id);
    QList<ChatSessionMetadata> added;
    for (const ChatSessionMetadata &item : next) {
        if (shown.contains(item.id))
            continue;
        shown.insert(item.id);
        added.append(item);
    }
    if (added.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + added.size() - 1));
    m_rows.append(added);
    endInsertRows();
}

QList<int> ChatSessionListModel::changedRoles(const ChatSessionMetadata &before, const ChatSessionMetadata &after)
{
    QList<int> roles;
    if (before.agentId != after.agentId)
        roles.append(AgentIdRole);
    if (before.title != after.title)
        roles.append({TitleRole, Qt::DisplayRole});
    if (before.createdAt != after.createdAt)
        roles.append(CreatedAtRole);
    if (before.updatedAt != after.updatedAt)
        roles.append(UpdatedAtRole);
    if (before.messageCount != after.messageCount)
        roles.append(MessageCountRole);
    if (before.isPinned != after.isPinned)
        roles.append(IsPinnedRole);
    if (before.isArchived != after.isArchived)
        roles.append(IsArchivedRole);
    if (before.projectId != after.projectId)
        roles.append(ProjectIdRole);
    if (before.projectRoot != after.projectRoot)
        roles.append(ProjectRootRole);
    if (before.projectDisplayName != after.projectDisplayName)
        roles.append(ProjectDisplayNameRole);
    return roles;
}
