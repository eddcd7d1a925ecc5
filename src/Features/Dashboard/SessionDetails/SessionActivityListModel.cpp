#include "Features/Dashboard/SessionDetails/SessionActivityListModel.h"

#include <QSet>

namespace {

SessionActivityListModel::Status statusOf(ChatMessage::TaskStatus status)
{
    using Status = SessionActivityListModel::Status;
    switch (status) {
    case ChatMessage::TaskStatus::loading:
        return Status::Loading;
    case ChatMessage::TaskStatus::background:
        return Status::Background;
    case ChatMessage::TaskStatus::completed:
        return Status::Completed;
    case ChatMessage::TaskStatus::timedOut:
        return Status::TimedOut;
    case ChatMessage::TaskStatus::cancelled:
        return Status::Cancelled;
    }
    return Status::Completed;
}

QList<QUuid> idsOf(const QList<SessionActivityListModel::Item> &items)
{
    QList<QUuid> ids;
    ids.reserve(items.size());
    for (const auto &item : items)
        ids.append(item.id);
    return ids;
}

} // namespace

SessionActivityListModel::SessionActivityListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SessionActivityListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SessionActivityListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Item &item = m_items.at(index.row());
    switch (role) {
    case MessageIdRole:
        return ChatMessage::uuidText(item.id);
    case StatusRole:
        return int(item.status);
    case IsUserRole:
        return item.isUser;
    case SubtitleRole:
    case Qt::DisplayRole:
        return item.subtitle;
    default:
        return {};
    }
}

QHash<int, QByteArray> SessionActivityListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"}, {StatusRole, "status"}, {IsUserRole, "isUser"}, {SubtitleRole, "subtitle"}};
}

QString SessionActivityListModel::subtitle(const QString &content)
{
    QString start = content.left(subtitleLength);
    start.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return start;
}

QList<SessionActivityListModel::Item> SessionActivityListModel::recentActivity(const QList<ChatMessage> &messages)
{
    QList<Item> items;
    const qsizetype first = std::max<qsizetype>(0, messages.size() - windowSize);
    for (qsizetype i = messages.size() - 1; i >= first; --i) {
        const ChatMessage &message = messages.at(i);
        items.append({message.id, statusOf(message.taskStatus), message.role == ChatMessage::ChatRole::user,
                      subtitle(message.content)});
    }
    return items;
}

void SessionActivityListModel::setMessages(const QList<ChatMessage> &messages)
{
    const QList<Item> items = recentActivity(messages);
    if (items == m_items)
        return;
    const qsizetype before = m_items.size();
    removeRowsMissingFrom(items);
    if (!insertRowsFrom(items)) {
        beginResetModel();
        m_items = items;
        endResetModel();
    }
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row) != items.at(row)) {
            m_items[row] = items.at(row);
            Q_EMIT dataChanged(index(int(row)), index(int(row)), {StatusRole, IsUserRole, SubtitleRole});
        }
    }
    if (m_items.size() != before)
        Q_EMIT countChanged();
}

void SessionActivityListModel::removeRowsMissingFrom(const QList<Item> &items)
{
    const QList<QUuid> kept = idsOf(items);
    const QSet<QUuid> keep(kept.begin(), kept.end());
    for (qsizetype row = m_items.size() - 1; row >= 0; --row) {
        if (keep.contains(m_items.at(row).id))
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_items.removeAt(row);
        endRemoveRows();
    }
}

// Inserts the rows missing from the model where `items` has them; false when
// the remaining rows stand in another order than in `items`.
bool SessionActivityListModel::insertRowsFrom(const QList<Item> &items)
{
    const QList<QUuid> current = idsOf(m_items);
    qsizetype matched = 0;
    for (const Item &item : items) {
        if (matched < current.size() && current.at(matched) == item.id)
            ++matched;
    }
    if (matched != current.size())
        return false;
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (row < m_items.size() && m_items.at(row).id == items.at(row).id)
            continue;
        beginInsertRows({}, int(row), int(row));
        m_items.insert(row, items.at(row));
        endInsertRows();
    }
    return true;
}
