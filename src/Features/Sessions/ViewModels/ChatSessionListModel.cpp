/*
 * Shows the store's chat index as a flat list model. The rows are pointers into m_index, the
 * model's own implicitly shared list, so they stay valid when the store changes its copy but must
 * all be renewed when m_index is replaced. On indexChanged, syncWithStore swaps in the new index,
 * works out its display order and turns the difference into row signals: updates alone if the
 * chats and their order are unchanged, otherwise removals, updates, a reorder and insertions, in
 * that sequence. Each step relies on the state the one before it leaves.
 */
#include "Features/Sessions/ViewModels/ChatSessionListModel.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatSessionStore.h"


#include <algorithm>
#include <numeric>
#include <utility>

ChatSessionListModel::ChatSessionListModel(ChatSessionStore *store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    if (!store)
        return;
    // Never waits for the store's first read: the rows come with its indexChanged.
    if (store->isIndexLoaded()) {
        // No insert signals are needed, since nothing can be attached to the model while it is
        // being constructed.
        m_index = store->index();
        m_rows = displayOrder(m_index, store->indexViews());
    }
    connect(store, &ChatSessionStore::indexChanged, this, &ChatSessionListModel::syncWithStore);
}

int ChatSessionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// The pointer leads into m_index and is good only until the next sync; callers should not keep it.
const ChatSessionMetadata *ChatSessionListModel::chatAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

QVariant ChatSessionListModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, foreign and child indexes as well as rows out of range, so the unchecked
    // access below has a row to read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatSessionMetadata &item = *m_rows.at(index.row());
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
        // An unset project field reads as an empty string, so delegates get a string either way.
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

// Text that is not a UUID parses to a null id and gives -1 at once. Otherwise this is a linear
// search through the rows.
int ChatSessionListModel::rowOf(const QString &sessionId) const
{
    const QUuid id = QUuid::fromString(sessionId);
    if (id.isNull())
        return -1;
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row)->id == id)
            return int(row);
    }
    return -1;
}

// The precomputed order is used only if the views belong to this very index; otherwise the
// positions could point at other chats or past the end. The rows keep addresses inside the index
// argument, so it must be a list that outlives them, such as m_index, and not a temporary.
ChatSessionListModel::Rows ChatSessionListModel::displayOrder(const QList<ChatSessionMetadata> &index,
                                                              const ChatSessionIndexViews &views)
{
    const QList<qsizetype> positions =
        views.describes(index) ? views.displayOrder : ChatSessionIndexViews::displayOrderOf(index);
    Rows ordered;
    ordered.reserve(positions.size());
    for (const qsizetype position : positions)
        ordered.append(&index.at(position));
    return ordered;
}

void ChatSessionListModel::syncWithStore()
{
    if (!m_store)
        return;
    // The rows point into the list read before until each is matched with its new entry.
    const QList<ChatSessionMetadata> previous = std::exchange(m_index, m_store->index());
    // Must come after the swap, because these pointers have to lead into the new m_index.
    const Rows next = displayOrder(m_index, m_store->indexViews());
    // The same chats in the same order, as after a chat's fields changed or
    // a read of an unchanged index: rows change in place, with no tables of
    // thousands of ids built to match them.
    const auto sameChat = [](const ChatSessionMetadata *shown, const ChatSessionMetadata *fresh) {
        return shown->id == fresh->id;
    };
    if (!m_rows.isEmpty() && std::equal(m_rows.cbegin(), m_rows.cend(), next.cbegin(), next.cend(), sameChat)) {
        for (qsizetype row = 0; row < m_rows.size(); ++row)
            updateRow(row, next.at(row));
        return;
    }
    // The first fill, usually thousands of rows.
    if (m_rows.isEmpty()) {
        // An empty insertion would announce the range 0 to -1, which the model interface does not
        // allow.
        if (next.isEmpty())
            return;
        beginInsertRows({}, 0, int(next.size() - 1));
        m_rows = next;
        endInsertRows();
        return;
    }
    QHash<QUuid, qsizetype> positions;
    positions.reserve(next.size());
    for (qsizetype i = 0; i < next.size(); ++i)
        positions.insert(next.at(i)->id, i);
    // Vanished rows go first: positions.value() answers 0 for an unknown id, so a vanished chat
    // would be paired with the first new entry. The updates then point the kept rows at the new
    // list, which insertNewRows needs for comparing pointers.
    removeVanishedRows(positions);
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        updateRow(row, next.at(positions.value(m_rows.at(row)->id)));
    reorderKeptRows(positions);
    insertNewRows(next, positions);
}

// Runs from the bottom up, so a removal does not shift rows still to be checked. With A, B, C, D
// shown and B and C gone, last is 2, row moves back to 1, and a single removal covers 1 to 2.
void ChatSessionListModel::removeVanishedRows(const QHash<QUuid, qsizetype> &positions)
{
    qsizetype row = m_rows.size() - 1;
    while (row >= 0) {
        if (positions.contains(m_rows.at(row)->id)) {
            --row;
            continue;
        }
        // One removal per run of adjacent vanished rows.
        const qsizetype last = row;
        while (row > 0 && !positions.contains(m_rows.at(row - 1)->id))
            --row;
        beginRemoveRows({}, int(row), int(last));
        m_rows.remove(row, last - row + 1);
        endRemoveRows();
        --row;
    }
}

// Sorts the kept rows by their place in the new order, where gaps stand for chats not inserted
// yet. Places 5, 0, 3 give oldRows 1, 2, 0 and newRowOf 2, 0, 1, so the old first row ends up
// last.
void ChatSessionListModel::reorderKeptRows(const QHash<QUuid, qsizetype> &positions)
{
    QList<qsizetype> places;
    places.reserve(m_rows.size());
    for (const ChatSessionMetadata *row : std::as_const(m_rows))
        places.append(positions.value(row->id));
    if (std::is_sorted(places.cbegin(), places.cend()))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<qsizetype> oldRows(m_rows.size());
    std::iota(oldRows.begin(), oldRows.end(), 0);
    std::sort(oldRows.begin(), oldRows.end(), [&](qsizetype a, qsizetype b) { return places.at(a) < places.at(b); });
    Rows reordered;
    reordered.reserve(m_rows.size());
    QList<int> newRowOf(m_rows.size());
    for (qsizetype newRow = 0; newRow < oldRows.size(); ++newRow) {
        reordered.append(m_rows.at(oldRows.at(newRow)));
        newRowOf[oldRows.at(newRow)] = int(newRow);
    }
    m_rows = std::move(reordered);
    // Read only after layoutAboutToBeChanged, since views may create persistent indexes in answer
    // to it. Mapping them keeps selection and current item on the same chat.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &moved : before)
        after.append(index(newRowOf.at(moved.row())));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The rows are those of `next` that were shown before, in its order: each
// run of chats new to the list goes in before the next row kept.
void ChatSessionListModel::insertNewRows(const Rows &next, const QHash<QUuid, qsizetype> &positions)
{
    qsizetype row = 0;
    while (row < next.size()) {
        if (row < m_rows.size() && m_rows.at(row) == next.at(row)) {
            ++row;
            continue;
        }
        // The run ends where the next kept row belongs, or at the end of the list. With B, D shown
        // and A, B, C, D wanted, A goes in at 0, B matches, then C goes in at 2 and D matches.
        const qsizetype end = row < m_rows.size() ? positions.value(m_rows.at(row)->id) : next.size();
        beginInsertRows({}, int(row), int(end - 1));
        // The null placeholders are filled before endInsertRows, so views do not get to read them.
        m_rows.insert(row, end - row, nullptr);
        std::copy(next.cbegin() + row, next.cbegin() + end, m_rows.begin() + row);
        endInsertRows();
        row = end;
    }
}

// The old entry must still be alive for the comparison, which syncWithStore ensures by holding the
// previous list. The pointer is replaced even when no role changed, because that list is released
// when the sync ends.
void ChatSessionListModel::updateRow(qsizetype row, const ChatSessionMetadata *fresh)
{
    const QList<int> roles = changedRoles(*m_rows.at(row), *fresh);
    m_rows[row] = fresh;
    if (roles.isEmpty())
        return;
    const QModelIndex changed = index(int(row));
    emit dataChanged(changed, changed, roles);
}

// The id is not compared, as rows are paired by it. A field newly served by data() needs a test
// here too, or views keep showing its old value.
QList<int> ChatSessionListModel::changedRoles(const ChatSessionMetadata &before, const ChatSessionMetadata &after)
{
    QList<int> roles;
    if (before.agentId != after.agentId)
        roles.append(AgentIdRole);
    // data() answers both roles with the title, so both have to be announced.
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
