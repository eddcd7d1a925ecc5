/*
 * Presents the leading rows of a source model and keeps m_count, the number of rows shown, in step
 * with it. Source changes arrive as signal pairs: the first half opens the matching change on this
 * model and the second closes it, with flags recording whether an insert, removal or reset was
 * opened. Row and column numbers are the same in both models, so mapping an index needs no table,
 * only the bound m_count. Once a change is complete, m_count equals shownFor(sourceRows()).
 */
#include "Features/Dashboard/Sidebar/RowLimitProxyModel.h"

#include <algorithm>

RowLimitProxyModel::RowLimitProxyModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void RowLimitProxyModel::setSourceModel(QAbstractItemModel *source)
{
    if (source == sourceModel())
        return;
    // The whole swap is one reset. m_count must be recomputed before endResetModel, because views
    // read the new row count when the reset ends.
    beginResetModel();
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // The handles are kept so that a later swap cuts exactly these links. Row moves use the
        // layout handlers because a move can cross the cap, which a row move within the shown rows
        // could not express.
        m_sourceConnections = {
            connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, &RowLimitProxyModel::beforeSourceInsert),
            connect(source, &QAbstractItemModel::rowsInserted, this, &RowLimitProxyModel::afterSourceInsert),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, &RowLimitProxyModel::beforeSourceRemove),
            connect(source, &QAbstractItemModel::rowsRemoved, this, &RowLimitProxyModel::afterSourceRemove),
            connect(source, &QAbstractItemModel::dataChanged, this, &RowLimitProxyModel::forwardDataChanged),
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &RowLimitProxyModel::beginSourceReset),
            connect(source, &QAbstractItemModel::modelReset, this, &RowLimitProxyModel::endSourceReset),
            connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, &RowLimitProxyModel::beginSourceLayoutChange),
            connect(source, &QAbstractItemModel::rowsMoved, this, &RowLimitProxyModel::endSourceLayoutChange),
            connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                    &RowLimitProxyModel::beginSourceLayoutChange),
            connect(source, &QAbstractItemModel::layoutChanged, this, &RowLimitProxyModel::endSourceLayoutChange),
            connect(source, &QObject::destroyed, this, &RowLimitProxyModel::forgetSource),
        };
    }
    m_count = shownFor(sourceRows());
    endResetModel();
    emit countChanged();
}

void RowLimitProxyModel::setLimit(int limit)
{
    // Every negative limit is stored as -1, so going from -1 to -5 counts as no change and emits
    // nothing.
    limit = std::max(limit, -1);
    if (m_limit == limit)
        return;
    m_limit = limit;
    resizeTo(shownFor(sourceRows()));
    emit limitChanged();
    emit countChanged();
}

int RowLimitProxyModel::hiddenCount() const
{
    return sourceRows() - m_count;
}

int RowLimitProxyModel::shownFor(int rows) const
{
    // With 8 source rows, a limit of 5 shows 5, a limit of 10 shows 8, a limit of 0 shows none and
    // -1 shows all 8.
    return m_limit < 0 ? rows : std::min(rows, m_limit);
}

int RowLimitProxyModel::sourceRows() const
{
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

// Grows or shrinks the shown rows at their end, the source being settled.
void RowLimitProxyModel::resizeTo(int shown)
{
    // Going from 3 to 5 rows inserts rows 3 to 4; going from 5 to 3 removes the same two. An equal
    // count emits no row signals.
    if (shown > m_count) {
        beginInsertRows({}, m_count, shown - 1);
        m_count = shown;
        endInsertRows();
    } else if (shown < m_count) {
        beginRemoveRows({}, shown, m_count - 1);
        m_count = shown;
        endRemoveRows();
    }
}

void RowLimitProxyModel::beforeSourceInsert(const QModelIndex &parent, int first, int last)
{
    // An insert wholly past the cap changes no shown row, so m_inserting stays false and
    // afterSourceInsert has nothing to close.
    if (parent.isValid() || (m_limit >= 0 && first >= m_limit))
        return;
    // With a limit of 5, five rows shown and source rows 3 to 6 arriving, shownLast is 4 and
    // inserted is 2. The tail is first cut to 3 rows, then inserting rows 3 to 4 brings the count
    // back to 5.
    const int shownLast = m_limit < 0 ? last : std::min(last, m_limit - 1);
    const int inserted = shownLast - first + 1;
    // Rows pushed past the cap leave first, while the source still holds them where they are.
    if (m_limit >= 0)
        resizeTo(std::min(m_count, m_limit - inserted));
    beginInsertRows({}, first, shownLast);
    m_count += inserted;
    m_inserting = true;
}

void RowLimitProxyModel::afterSourceInsert(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    if (m_inserting) {
        m_inserting = false;
        endInsertRows();
    }
    // Emitted even when no shown row changed, since hiddenCount shares this signal and has grown.
    emit countChanged();
}

void RowLimitProxyModel::beforeSourceRemove(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first >= m_count)
        return;
    // With 8 source rows and a limit of 5, removing rows 1 to 2 leaves 3 shown. afterSourceRemove
    // then finds 6 source rows and inserts rows 3 to 4 to fill the cap again.
    const int shownLast = std::min(last, m_count - 1);
    beginRemoveRows({}, first, shownLast);
    m_count -= shownLast - first + 1;
    m_removing = true;
}

void RowLimitProxyModel::afterSourceRemove(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    // The removal has to be closed before resizeTo opens an insert, as row changes on a model must
    // not overlap.
    if (m_removing) {
        m_removing = false;
        endRemoveRows();
    }
    // Rows past the cap move up into the freed places.
    resizeTo(shownFor(sourceRows()));
    emit countChanged();
}

void RowLimitProxyModel::forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                            const QList<int> &roles)
{
    if (topLeft.parent().isValid() || topLeft.row() >= m_count)
        return;
    // With five rows shown, a change to source rows 3 to 7 is passed on as rows 3 to 4.
    const int lastRow = std::min(bottomRight.row(), m_count - 1);
    emit dataChanged(index(topLeft.row(), topLeft.column()), index(lastRow, bottomRight.column()), roles);
}

void RowLimitProxyModel::beginSourceReset()
{
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void RowLimitProxyModel::endSourceReset()
{
    // Keeps begin and end paired: a modelReset whose start was not seen here must not end a reset
    // that was never begun.
    if (!m_resetting)
        return;
    m_resetting = false;
    m_count = shownFor(sourceRows());
    endResetModel();
    emit countChanged();
}

// The source is half destroyed here: it is not asked for anything.
void RowLimitProxyModel::forgetSource()
{
    beginResetModel();
    m_count = 0;
    m_sourceConnections.clear();
    endResetModel();
    emit countChanged();
}

void RowLimitProxyModel::beginSourceLayoutChange()
{
    emit layoutAboutToBeChanged();
    // Each persistent index is paired by position with a persistent index of the source, which the
    // source updates as its rows move. That is how the new places are found afterwards.
    m_layoutProxyIndexes = persistentIndexList();
    m_layoutSourceIndexes.clear();
    for (const QModelIndex &proxyIndex : std::as_const(m_layoutProxyIndexes))
        m_layoutSourceIndexes.append(QPersistentModelIndex(mapToSource(proxyIndex)));
}

// A row moved past the cap loses its index; the count stays, as moves keep the source's.
void RowLimitProxyModel::endSourceLayoutChange()
{
    QModelIndexList moved;
    // An invalid entry is still appended, because changePersistentIndexList matches the two lists
    // by position.
    for (const QPersistentModelIndex &source : std::as_const(m_layoutSourceIndexes))
        moved.append(source.isValid() ? index(source.row(), source.column()) : QModelIndex());
    changePersistentIndexList(m_layoutProxyIndexes, moved);
    m_layoutProxyIndexes.clear();
    m_layoutSourceIndexes.clear();
    emit layoutChanged();
}

QModelIndex RowLimitProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    // The bound is m_count, not the source's row count. mapFromSource and endSourceLayoutChange
    // rely on this to get an invalid index for a row past the cap.
    if (parent.isValid() || row < 0 || row >= m_count || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex RowLimitProxyModel::parent(const QModelIndex &) const
{
    return {};
}

int RowLimitProxyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int RowLimitProxyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

bool RowLimitProxyModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && m_count > 0;
}

QModelIndex RowLimitProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!sourceModel() || !proxyIndex.isValid())
        return {};
    return sourceModel()->index(proxyIndex.row(), proxyIndex.column());
}

QModelIndex RowLimitProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid())
        return {};
    return index(sourceIndex.row(), sourceIndex.column());
}
