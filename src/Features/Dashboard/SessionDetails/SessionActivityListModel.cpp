/*
 * Turns the end of a chat's message list into rows for a view. setMessages builds the wanted rows
 * with recentActivity and has them merged into the current ones by message id, and data then
 * serves them by role. The rows hold copies of what they show, so they change only through
 * setMessages.
 */
#include "Features/Dashboard/SessionDetails/SessionActivityListModel.h"

#include "Shared/ListModels/KeyedRowsUpdate.h"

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
    // Reached only by a value outside the enum, which then shows as completed.
    return Status::Completed;
}

} // namespace

SessionActivityListModel::SessionActivityListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SessionActivityListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is a row, has no children.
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

// Cutting comes before replacing, so only the kept part is scanned. Each line break becomes one
// space, so a text of 200 characters still gives 80.
QString SessionActivityListModel::subtitle(const QString &content)
{
    QString start = content.left(subtitleLength);
    start.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return start;
}

QList<SessionActivityListModel::Item> SessionActivityListModel::recentActivity(const QList<ChatMessage> &messages)
{
    QList<Item> items;
    // With 25 messages the first index is 5 and the loop runs from 24 down to 5, giving 20 rows.
    // An empty list starts at -1, below 0, and gives none.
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
    const qsizetype before = m_items.size();
    KeyedRowsUpdate::apply(*this, m_items, recentActivity(messages), [](const Item &item) { return item.id; });
    // Once the window is full, a new message changes the rows but not their number, so no count
    // signal follows.
    if (m_items.size() != before)
        Q_EMIT countChanged();
}
