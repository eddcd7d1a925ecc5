#pragma once

#include "Features/Sessions/Models/ChatSessionListFilter.h"
#include "Features/Sessions/ViewModels/ChatSessionListModel.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The chats a list shows, over a ChatSessionListModel: one agent's or every
// agent's, active, archived or all, optionally pinned ones only, whose title
// holds the search text. They keep the source's order, pinned first, then
// the latest update: the proxy filters and never sorts.
class ChatSessionListProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatSessionListFilters::ChatSessionListFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool pinnedOnly READ pinnedOnly WRITE setPinnedOnly NOTIFY pinnedOnlyChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // Empty for the chats of every agent.
    Q_PROPERTY(QString agentId READ agentId WRITE setAgentId NOTIFY agentIdChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ChatSessionListProxyModel(QObject *parent = nullptr);

    // Rows come only from a ChatSessionListModel; any other source shows none.
    void setSourceModel(QAbstractItemModel *source) override;

    ChatSessionListFilter filter() const { return m_filter; }
    void setFilter(ChatSessionListFilter filter);
    bool pinnedOnly() const { return m_pinnedOnly; }
    void setPinnedOnly(bool pinnedOnly);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &searchText);
    QString agentId() const { return m_agentId; }
    void setAgentId(const QString &agentId);
    int count() const { return rowCount(); }
    // This list's row of the chat with this id, or -1 when it is filtered out or unknown.
    Q_INVOKABLE int rowOf(const QString &sessionId) const;

Q_SIGNALS:
    void filterChanged();
    void pinnedOnlyChanged();
    void searchTextChanged();
    void agentIdChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    // The chat of a source row, read straight from the source: ten thousand
    // chats are filtered without a QVariant per field.
    const ChatSessionMetadata *chatAt(int sourceRow) const;
    // This list's own tests on a chat read once: a subclass adds its own
    // without reading the row a second time.
    bool acceptsChat(const ChatSessionMetadata &chat) const;

private:
    ChatSessionListFilter m_filter = ChatSessionListFilter::Active;
    bool m_pinnedOnly = false;
    QString m_searchText;
    // The search text trimmed once, not once per chat.
    QString m_searchNeedle;
    QString m_agentId;
    QPointer<ChatSessionListModel> m_chats;
};
