/*
 * Filters log rows by a search text and keeps the count property current for QML. A new text
 * re-runs the row filter, and the row signals that result announce the count.
 */
#include "Features/Status/ViewModels/GatewayLogListProxyModel.h"

#include "Features/Status/ViewModels/GatewayLogListModel.h"

GatewayLogListProxyModel::GatewayLogListProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // count reads rowCount(), which has no change signal of its own, so the signals that can
    // accompany a change are forwarded.
    connect(this, &QAbstractItemModel::rowsInserted, this, &GatewayLogListProxyModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &GatewayLogListProxyModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &GatewayLogListProxyModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &GatewayLogListProxyModel::countChanged);
}

void GatewayLogListProxyModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    invalidateRowsFilter();
    Q_EMIT searchTextChanged();
}

bool GatewayLogListProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_searchText.isEmpty())
        return true;
    // The source must answer GatewayLogListModel's TextRole.
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(GatewayLogListModel::TextRole).toString().contains(m_searchText, Qt::CaseInsensitive);
}
