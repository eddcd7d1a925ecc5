#pragma once

#include <QAbstractProxyModel>
#include <QtQml/qqmlregistration.h>

// The first `limit` rows of a flat list model, in its order, so a view builds
// delegates only for the rows it shows. A negative limit shows every row.
// Rows sliding in or out at the cap are inserted and removed; moves and
// layout changes of the source pass on as layout changes.
class RowLimitProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Rows of the source past the cap.
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY countChanged)

public:
    explicit RowLimitProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    int limit() const { return m_limit; }
    void setLimit(int limit);
    int count() const { return m_count; }
    int hiddenCount() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

Q_SIGNALS:
    void limitChanged();
    void countChanged();

private:
    int shownFor(int sourceRows) const;
    int sourceRows() const;
    void resizeTo(int shown);
    void beforeSourceInsert(const QModelIndex &parent, int first, int last);
    void afterSourceInsert(const QModelIndex &parent);
    void beforeSourceRemove(const QModelIndex &parent, int first, int last);
    void afterSourceRemove(const QModelIndex &parent);
    void forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void beginSourceReset();
    void endSourceReset();
    void forgetSource();
    void beginSourceLayoutChange();
    void endSourceLayoutChange();

    int m_limit = -1;
    int m_count = 0;
    // Set between a source's "about to" signal and its completion.
    bool m_inserting = false;
    bool m_removing = false;
    bool m_resetting = false;
    QList<QMetaObject::Connection> m_sourceConnections;
    // The source rows under the persistent indexes while the source's layout changes.
    QModelIndexList m_layoutProxyIndexes;
    QList<QPersistentModelIndex> m_layoutSourceIndexes;
};
