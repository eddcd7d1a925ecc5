#pragma once

#include "Features/Chat/Models/ChatMessage.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>
#include <QtQml/qqmlregistration.h>

// The user's messages of the open chat, for the list under the title chip:
// each row's text as shown, its time, and whether a divider follows it. A row
// keeps only those, so a long chat costs a few words per question.
class SessionTitleUserMessageListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard's window state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { MessageIdRole = Qt::UserRole + 1, TextRole, TimestampTextRole, IsLastRole };
    Q_ENUM(Role)

    explicit SessionTitleUserMessageListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows are the user's messages among `messages`, following the message id.
    void setMessages(const QList<ChatMessage> &messages);

    // Windows line endings folded, outer blank space trimmed, "Empty message"
    // for nothing left.
    static QString displayText(const QString &content);
    static QString timestampText(const std::optional<QDateTime> &timestamp);

Q_SIGNALS:
    void countChanged();

private:
    struct Row
    {
        QUuid id;
        QString content;
        NullableDate timestamp;
        bool operator==(const Row &) const = default;
    };

    friend class KeyedRowsUpdate;
    QUuid lastId() const;

    QList<Row> m_rows;
};
