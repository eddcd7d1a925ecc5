#include "Features/Dashboard/Window/SessionTitleUserMessageListModel.h"

#include "Shared/ListModels/KeyedRowsUpdate.h"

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
    const qsizetype before = m_messages.size();
    const QUuid lastBefore = lastId();
    KeyedRowsUpdate::apply(*this, m_messages, messages, [](const ChatMessage &message) { return message.id; });
    if (const QUuid lastAfter = lastId(); lastAfter != lastBefore) {
        for (qsizetype row = 0; row < m_messages.size(); ++row) {
            if (m_messages.at(row).id == lastBefore || m_messages.at(row).id == lastAfter)
                Q_EMIT dataChanged(index(int(row)), index(int(row)), {IsLastRole});
        }
    }
    if (m_messages.size() != before)
        Q_EMIT countChanged();
}

QUuid SessionTitleUserMessageListModel::lastId() const
{
    return m_messages.isEmpty() ? QUuid() : m_messages.constLast().id;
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
