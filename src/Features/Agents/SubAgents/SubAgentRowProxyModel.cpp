/*
 * Keeps just the source rows whose card falls in the chosen row, and filters again when that row
 * changes.
 */
#include "SubAgentRowProxyModel.h"

#include "Features/Agents/SubAgents/AgentCardRows.h"

void SubAgentRowProxyModel::setRow(int row)
{
    if (m_row == row)
        return;
    m_row = row;
    invalidateFilter();
    Q_EMIT rowChanged();
}

bool SubAgentRowProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return AgentCardRows::rowOf(sourceRow, sourceModel()->rowCount()) == m_row;
}
