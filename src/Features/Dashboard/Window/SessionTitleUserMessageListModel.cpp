/*
 * Feeds a flat list with the user's own messages of a chat. setMessages() filters the chat into
 * fresh rows and has KeyedRowsUpdate bring m_rows in line with them by id, then signals what the
 * rows themselves do not hold: a moved last row and a changed count. data() derives the shown
 * text, time and last-row flag on request, so nothing formatted is stored.
 */
#include "Features/Dashboard/Window/SessionTitleUserMessageListModel.h"

#include "Shared/ListModels/KeyedRowsUpdate.h"

SessionTitleUserMessageListModel::SessionTitleUserMessageListModel(QObject *parent) : QAbstractListModel(parent) {}

int SessionTitleUserMessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SessionTitleUserMessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case MessageIdRole:
        return row.id.toString(QUuid::WithoutBraces);
    case TextRole:
        return displayText(row.content);
    case TimestampTextRole:
        return timestampText(row.timestamp);
    case IsLastRole:
        // Depends on the position and is not part of Row, so setMessages() has to announce changes
        // to it separately.
        return index.row() == m_rows.size() - 1;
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
    QList<Row> next;
    for (const ChatMessage &message : messages) {
        if (message.role == ChatMessage::ChatRole::user)
            next.append({message.id, message.content, message.timestamp});
    }
    // Size and last id are taken before the update changes m_rows, as the checks further down
    // compare against them.
    const qsizetype before = m_rows.size();
    const QUuid lastBefore = lastId();
    KeyedRowsUpdate::apply(*this, m_rows, next, [](const Row &row) { return row.id; });
    // Rows come in one by one on a chat's first load, which leaves up to
    // twice the room a long chat's rows need.
    if (m_rows.capacity() > m_rows.size() + m_rows.size() / 2)
        m_rows.squeeze();
    // When C is added to rows A and B, the last id goes from B to C, and both rows are announced
    // because B stops being last. A former last row that was removed matches no row.
    if (const QUuid lastAfter = lastId(); lastAfter != lastBefore) {
        for (qsizetype row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row).id == lastBefore || m_rows.at(row).id == lastAfter)
                Q_EMIT dataChanged(index(int(row)), index(int(row)), {IsLastRole});
        }
    }
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

QUuid SessionTitleUserMessageListModel::lastId() const
{
    return m_rows.isEmpty() ? QUuid() : m_rows.constLast().id;
}

QString SessionTitleUserMessageListModel::displayText(const QString &content)
{
    QString text = content;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("Empty message") : text;
}

QString SessionTitleUserMessageListModel::timestampText(const std::optional<QDateTime> &timestamp)
{
    // A message without a time gives an empty text.
    if (!timestamp)
        return {};
    return timestamp->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
