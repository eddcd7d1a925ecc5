/*
 * Holds the agents shown in the sidebar and serves them to views by role. setAgents filters the
 * incoming list and applies the result as a keyed update on agent ids; data then reads straight
 * from the stored rows.
 */
#include "Features/Dashboard/Sidebar/SidebarAgentListModel.h"

#include "Features/Dashboard/DashboardViewModel.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

SidebarAgentListModel::SidebarAgentListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SidebarAgentListModel::setAgents(const QList<AgentOption> &agents)
{
    QList<AgentOption> visible;
    for (const AgentOption &agent : agents) {
        if (!DashboardViewModel::internalAgentIds.contains(agent.id))
            visible.append(agent);
    }
    // Taken first because the update rewrites m_agents. Replacing one agent with another keeps the
    // size, so countChanged stays silent.
    const qsizetype before = m_agents.size();
    KeyedRowsUpdate::apply(*this, m_agents, visible, [](const AgentOption &agent) { return agent.id; });
    if (m_agents.size() != before)
        emit countChanged();
}

int SidebarAgentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SidebarAgentListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AgentOption &agent = m_agents.at(index.row());
    switch (role) {
    case AgentIdRole:
        return agent.id;
    case NameRole:
        // An agent without a name is shown by its id, so a row is not blank for lack of a name.
        return agent.name.isEmpty() ? agent.id : agent.name;
    case IsRemovableRole:
        return isRemovable(agent.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarAgentListModel::roleNames() const
{
    return {{AgentIdRole, "agentId"}, {NameRole, "name"}, {IsRemovableRole, "isRemovable"}};
}

bool SidebarAgentListModel::isRemovable(const QString &agentId)
{
    // setAgents has already dropped internal agents from the rows; the last test matters for
    // callers that pass an id directly.
    return agentId != QStringLiteral("main") && agentId != QStringLiteral("commander")
        && !DashboardViewModel::internalAgentIds.contains(agentId);
}
