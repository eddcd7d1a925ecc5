#pragma once

#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ChatSessionStore;

// Every chat of every agent in the store's index, one row each, for lists in
// QML. Rows keep their place while the index changes: a new chat is appended,
// a deleted one removed and an edited one reports the roles that changed.
// The order users see comes from ChatSessionListProxyModel. Until the store
// has read its index the model is empty.
class ChatSessionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the session navigation view model")

public:
    enum Role {
        SessionIdRole = Qt::UserRole + 1,
        AgentIdRole,
        TitleRole,
        CreatedAtRole,
        UpdatedAtRole,
        MessageCountRole,
        IsPinnedRole,
        IsArchivedRole,
        ProjectIdRole,
        ProjectRootRole,
        ProjectDisplayNameRole,
    };
    Q_ENUM(Role)

    explicit ChatSessionListModel(ChatSessionStore *store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of the chat with this id (as the sessionId role gives it), or -1.
    Q_INVOKABLE int rowOf(const QString &sessionId) const;
    // The chat of a row, for proxies that filter and sort thousands of rows
    // without a QVariant per field; null past the end.
    const ChatSessionMetadata *chatAt(int row) const;

private:
    void syncWithStore();
    void removeVanishedRows(const QSet<QUuid> &keptIds);
    void updateChangedRows(const QHash<QUuid, qsizetype> &positions, const QList<ChatSessionMetadata> &next);
    // Announces the roles of the row that differ from `fresh`, which replaces it.
    void updateRow(qsizetype row, const ChatSessionMetadata &fresh);
    void appendNewRows(const QList<ChatSessionMetadata> &next);
    static QList<int> changedRoles(const ChatSessionMetadata &before, const ChatSessionMetadata &after);

    QPointer<ChatSessionStore> m_store;
    QList<ChatSessionMetadata> m_rows;
};
