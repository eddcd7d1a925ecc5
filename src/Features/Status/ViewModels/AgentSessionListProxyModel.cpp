/*
 * Orders the agent rows by the summary or by most tokens, and can cut them to the first few.
 * Sorting and cutting work apart: lessThan() places the rows, while the filter sees only source
 * rows and so works out each one's rank itself. Both must break ties alike, or the limit would
 * keep other rows than the full list shows first.
 */
#include "Features/Status/ViewModels/AgentSessionListProxyModel.h"

#include "Features/Status/ViewModels/AgentSessionListModel.h"

AgentSessionListProxyModel::AgentSessionListProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Sorting and filtering change the rows outside the setters, so count follows the model's own
    // signals; it may be announced with its value unchanged.
    connect(this, &QAbstractItemModel::rowsInserted, this, &AgentSessionListProxyModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &AgentSessionListProxyModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &AgentSessionListProxyModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &AgentSessionListProxyModel::countChanged);
    resort();
}

void AgentSessionListProxyModel::setOrder(Order order)
{
    if (m_order == order)
        return;
    m_order = order;
    resort();
    // Ranks depend on the order too, so a limited list may now hold other agents.
    invalidateRowsFilter();
    Q_EMIT orderChanged();
}

void AgentSessionListProxyModel::setLimit(int limit)
{
    if (m_limit == limit)
        return;
    m_limit = limit;
    invalidateRowsFilter();
    Q_EMIT limitChanged();
}

void AgentSessionListProxyModel::resort()
{
    // Sorting by the source row keeps the summary's order; -1 would turn sorting off.
    sort(0, m_order == Order::MostTokens ? Qt::DescendingOrder : Qt::AscendingOrder);
}

qint64 AgentSessionListProxyModel::totalTokens(int sourceRow) const
{
    return sourceModel()->index(sourceRow, 0).data(AgentSessionListModel::TotalTokensRole).toLongLong();
}

int AgentSessionListProxyModel::rankOf(int sourceRow) const
{
    // The summary's order is the source's order, so the row number is already the rank.
    if (m_order == Order::Summary)
        return sourceRow;
    const qint64 own = totalTokens(sourceRow);
    int rank = 0;
    for (int row = 0; row < sourceModel()->rowCount(); ++row) {
        const qint64 other = totalTokens(row);
        // Counts the rows that come ahead. Totals of 50, 80 and 80 give ranks 2, 0 and 1, so a
        // limit of 2 keeps both rows of 80.
        if (other > own || (other == own && row < sourceRow))
            ++rank;
    }
    return rank;
}

bool AgentSessionListProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // A negative limit lets every row through; 0 lets none, as ranks start at 0.
    return m_limit < 0 || rankOf(sourceRow) < m_limit;
}

// Descending order reverses this test, so equal totals compare by the
// reversed row to keep the summary's order among them.
bool AgentSessionListProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (m_order == Order::Summary)
        return left.row() < right.row();
    const qint64 leftTokens = totalTokens(left.row());
    const qint64 rightTokens = totalTokens(right.row());
    if (leftTokens != rightTokens)
        return leftTokens < rightTokens;
    // With equal totals in rows 1 and 2, row 2 counts as less, so descending order shows row 1
    // first, as rankOf() does.
    return left.row() > right.row();
}
