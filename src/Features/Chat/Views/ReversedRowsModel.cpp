/*
 * Presents a source model back to front without copying its rows: reads are forwarded to the
 * mirrored row, and the source's change signals are passed on with mirrored ranges. The mapping
 * depends on the row count, so each begin call must use the count that fits its moment. Views rely
 * on the begin and end calls staying paired.
 */
#include "ReversedRowsModel.h"

void ReversedRowsModel::setSourceModel(QAbstractItemModel *source)
{
    if (m_source == source)
        return;
    beginResetModel();
    // Signals of the old source would otherwise still arrive and be mapped with the new source's
    // row count.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connectSource();
    endResetModel();
    Q_EMIT sourceModelChanged();
}

int ReversedRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : sourceCount();
}

QVariant ReversedRowsModel::data(const QModelIndex &index, int role) const
{
    const int sourceRow = toSourceRow(index.row());
    // An invalid index has row -1, which maps to -1; a missing source counts 0 rows, so m_source
    // is not touched past this check.
    if (!index.isValid() || sourceRow < 0)
        return {};
    return m_source->data(m_source->index(sourceRow, 0), role);
}

QHash<int, QByteArray> ReversedRowsModel::roleNames() const
{
    return m_source ? m_source->roleNames() : QAbstractListModel::roleNames();
}

int ReversedRowsModel::fromSourceRow(int sourceRow) const
{
    const int count = sourceCount();
    // With 5 rows, source row 0 becomes 4 and row 4 becomes 0.
    return sourceRow >= 0 && sourceRow < count ? count - 1 - sourceRow : -1;
}

int ReversedRowsModel::toSourceRow(int row) const
{
    // Mirroring twice gives the row back, so one formula serves both directions.
    return fromSourceRow(row);
}

int ReversedRowsModel::sourceCount() const
{
    return m_source ? m_source->rowCount() : 0;
}

std::pair<int, int> ReversedRowsModel::reversedRange(int first, int last, int count)
{
    // The ends swap so that the result still runs upwards: rows 1 to 2 of 5 become 2 to 3.
    return {count - 1 - last, count - 1 - first};
}

// Row signals are mapped while the source still has its old count (before a
// change) or already has its new one (after it).
void ReversedRowsModel::connectSource()
{
    connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
        const int inserted = last - first + 1;
        // The range is given in rows after the insertion, while the source still reports its old
        // count. Appending row 3 to 3 rows uses a count of 4 and gives row 0 here.
        const auto [from, to] = reversedRange(first, last, sourceCount() + inserted);
        beginInsertRows({}, from, to);
    });
    connect(m_source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        // The rows to be removed are still counted, so the present count is the right one.
        const auto [from, to] = reversedRange(first, last, sourceCount());
        beginRemoveRows({}, from, to);
    });
    connect(m_source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(m_source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    // Moves and layout changes are rare in a timeline: they reset.
    connect(m_source, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { beginResetModel(); });
    connect(m_source, &QAbstractItemModel::rowsMoved, this, [this] { endResetModel(); });
    connect(m_source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
    connect(m_source, &QAbstractItemModel::layoutChanged, this, [this] { endResetModel(); });
    connect(m_source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                const auto [from, to] = reversedRange(topLeft.row(), bottomRight.row(), sourceCount());
                Q_EMIT dataChanged(index(from), index(to), roles);
            });
    // QPointer is already null when destroyed is emitted, so the reset makes views read an empty
    // model.
    connect(m_source, &QObject::destroyed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}
