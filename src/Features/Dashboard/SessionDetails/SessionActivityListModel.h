#pragma once

#include "Features/Chat/Models/ChatMessage.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The open chat's recent messages for the details panel's activity tab:
// the last 20, newest first, each with its run status and the start of its text.
class SessionActivityListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the session details panel model")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { MessageIdRole = Qt::UserRole + 1, StatusRole, IsUserRole, SubtitleRole };
    Q_ENUM(Role)
    enum Status { Loading, Background, Completed, TimedOut, Cancelled };
    Q_ENUM(Status)

    struct Item
    {
        QUuid id;
        Status status = Completed;
        bool isUser = false;
        QString subtitle;

        bool operator==(const Item &) const = default;
    };

    static constexpr qsizetype windowSize = 20;
    static constexpr qsizetype subtitleLength = 80;

    explicit SessionActivityListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows follow the message id.
    void setMessages(const QList<ChatMessage> &messages);
    const QList<Item> &items() const { return m_items; }

    static QList<Item> recentActivity(const QList<ChatMessage> &messages);
    static QString subtitle(const QString &content);

Q_SIGNALS:
    void countChanged();

private:
    friend class KeyedRowsUpdate;

    QList<Item> m_items;
};
