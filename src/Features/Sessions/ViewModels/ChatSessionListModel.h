#pragma once

#include "Features/Sessions/Models/ChatSessionIndexViews.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ChatSessionStore;

// Every chat of every agent in the store's index, one row each, for lists in
// QML, in the order users see: pinned first, then the latest update, equal
// keys in the store's order. The proxies over it only filter, so thousands of
// chats are ordered once per read of the index (the store's, on its writer
// thread for a read from disk), not once per list. While the index changes a
// new chat is inserted at its place, a deleted one removed and an edited one
// reports the roles that changed; a chat whose edit moves it comes with a
// layout change. Until the store has read its index the model is empty.
// The rows point into the store's list, which the model shares rather than
// copies: thousands of chats are never copied one by one.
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
    using Rows = QList<const ChatSessionMetadata *>;

    // The entries of `index` in the rows' order, as `views` gives it when it is of `index`.
    static Rows displayOrder(const QList<ChatSessionMetadata> &index, const ChatSessionIndexViews &views);

    void syncWithStore();
    void removeVanishedRows(const QHash<QUuid, qsizetype> &positions);
    // Puts the rows kept from before in the order of `next` as one layout change.
    void reorderKeptRows(const QHash<QUuid, qsizetype> &positions);
    void insertNewRows(const Rows &next, const QHash<QUuid, qsizetype> &positions);
    // Announces the roles of the row that differ from `fresh`, which replaces it.
    void updateRow(qsizetype row, const ChatSessionMetadata *fresh);
    static QList<int> changedRoles(const ChatSessionMetadata &before, const ChatSessionMetadata &after);

    QPointer<ChatSessionStore> m_store;
    // The store's index as last read, kept so the rows' entries stay valid.
    QList<ChatSessionMetadata> m_index;
    Rows m_rows;
};
