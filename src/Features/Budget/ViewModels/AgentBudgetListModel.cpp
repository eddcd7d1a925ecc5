/*
 * Presents the agent budgets to QML as a flat list, one row per snapshot. setSnapshots() filters
 * the incoming list by scope and passes the result on as an update of the current rows; data()
 * then reads each role straight from the stored snapshot.
 */
#include "Features/Budget/ViewModels/AgentBudgetListModel.h"

#include "Features/Budget/Models/BudgetFormat.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

AgentBudgetListModel::AgentBudgetListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int AgentBudgetListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent yields zero.
    return parent.isValid() ? 0 : int(m_snapshots.size());
}

QVariant AgentBudgetListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BudgetSnapshot &snapshot = m_snapshots.at(index.row());
    switch (role) {
    case AgentIdRole:
        return snapshot.id;
    case LabelRole:
        return snapshot.label;
    case TokensUsedTextRole:
        return BudgetFormat::tokenCount(snapshot.tokensUsed);
    case HasLimitRole:
        // The same test that grading uses: without a token limit the percentage has no meaning.
        return snapshot.tokenLimit > 0;
    case TokenPercentRole:
        return snapshot.tokenPercent;
    case StatusRole:
        return int(snapshot.overallStatus);
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentBudgetListModel::roleNames() const
{
    return {{AgentIdRole, "agentId"},           {LabelRole, "label"},
            {TokensUsedTextRole, "tokensUsedText"}, {HasLimitRole, "hasLimit"},
            {TokenPercentRole, "tokenPercent"},  {StatusRole, "status"}};
}

void AgentBudgetListModel::setSnapshots(const QList<BudgetSnapshot> &snapshots)
{
    QList<BudgetSnapshot> agents;
    std::copy_if(snapshots.cbegin(), snapshots.cend(), std::back_inserter(agents),
                 [](const BudgetSnapshot &snapshot) { return snapshot.scope == BudgetScope::Agent; });
    // Rows are matched by snapshot id, which for an agent rule is the agent's id.
    KeyedRowsUpdate::apply(*this, m_snapshots, agents, [](const BudgetSnapshot &snapshot) { return snapshot.id; });
}
