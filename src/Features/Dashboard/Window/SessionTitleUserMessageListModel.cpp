#include "Features/Dashboard/Window/SessionTitleUserMessageListModel.h"

SessionTitleUserMessageListModel::SessionTitleUserMessageListModel(QObject *parent) : QAbstractListModel(parent) {}

int SessionTitleUserMessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant SessionTitleUserMessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_messages.at(index.row());
    switch (role) {
    case MessageIdRole:
        return message.id.toString(QUuid::WithoutBraces);
    case TextRole:
        return displayText(message.content);
    case TimestampTextRole:
        return timestampText(message);
    case IsLastRole:
        return index.row() == m_messages.size() - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> SessionTitleUserMessageListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"}, {TextRole, "displayText"}, {TimestampTextRole, "timestampText"},
            {IsLastRole, "isLast"}};
}

void SessionTitleUserMessageListModel::setMessages(const QList<ChatMessage> &messages)
{
    const auto sameIds = [&] {
        if (messages.size() != m_messages.size())
            return false;
        for (qsizetype row = 0; row < messages.size(); ++row) {
            if (messages.at(row).id != m_messages.at(row).id)
                return false;
        }
        return true;
    };
    if (!sameIds()) {
        const bool countChanges = messages.size() != m_messages.size();
        beginResetModel();
        m_messages = messages;
        endResetModel();
        if (countChanges)
            Q_EMIT countChanged();
        return;
    }
    for (qsizetype row = 0; row < messages.size(); ++row) {
        const ChatMessage &before = m_messages.at(row);
        const ChatMessage &after = messages.at(row);
        if (before.content == after.content && before.timestamp == after.timestamp)
            continue;
        m_messages[row] = after;
        const QModelIndex changedRow = index(int(row));
        Q_EMIT dataChanged(changedRow, changedRow, {TextRole, TimestampTextRole});
    }
}

QString SessionTitleUserMessageListModel::displayText(const QString &content)
{
    QString text = content;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("Empty message") : text;
}

QString SessionTitleUserMessageListModel::timestampText(const ChatMessage &message)
{
    if (!message.timestamp)
        return {};
    return message.timestamp->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
