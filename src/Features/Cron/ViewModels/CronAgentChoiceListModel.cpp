/*
 * Serves the agents as flat rows of id and name, and translates between a row number and an agent
 * id in both directions.
 */
#include "Features/Cron/ViewModels/CronAgentChoiceListModel.h"

#include "Shared/ListModels/KeyedRowsUpdate.h"

int CronAgentChoiceListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : static_cast<int>(m_agents.size());
}

QVariant CronAgentChoiceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AgentOption &agent = m_agents.at(index.row());
    switch (role) {
    case AgentIdRole: return agent.id;
    case NameRole: return agent.name;
    default: return {};
    }
}

QHash<int, QByteArray> CronAgentChoiceListModel::roleNames() const
{
    return {{AgentIdRole, "agentId"}, {NameRole, "name"}};
}

void CronAgentChoiceListModel::setAgents(const QList<AgentOption> &agents)
{
    // Rows are keyed by agent id, so an agent with a new name is still the same row.
    KeyedRowsUpdate::apply(*this, m_agents, agents, [](const AgentOption &agent) { return agent.id; });
}

int CronAgentChoiceListModel::rowOf(const QString &agentId) const
{
    for (qsizetype row = 0; row < m_agents.size(); ++row) {
        if (m_agents.at(row).id == agentId)
            return static_cast<int>(row);
    }
    return -1;
}

QString CronAgentChoiceListModel::agentIdAt(int row) const
{
    // The -1 that rowOf gives for an unknown agent falls outside the range and yields an empty id.
    return row >= 0 && row < m_agents.size() ? m_agents.at(row).id : QString();
}
