#include "Features/Dashboard/Sidebar/SidebarAgentListModel.h"

#include "Features/Dashboard/DashboardViewModel.h"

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
    if (visible == m_agents)
        return;
    const bool sameIds = visible.size() == m_agents.size()
        && std::equal(visible.begin(), visible.end(), m_agents.begin(),
                      [](const AgentOption &a, const AgentOption &b) { return a.id == b.id; });
    if (sameIds) {
        m_agents = visible;
        emit dataChanged(index(0), index(rowCount() - 1), {NameRole});
        return;
    }
    // The agent list is short and changes rarely; a new set of ids redraws it whole.
    beginResetModel();
    m_agents = visible;
    endResetModel();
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
    return agentId != QStringLiteral("main") && agentId != QStringLiteral("commander")
        && !DashboardViewModel::internalAgentIds.contains(agentId);
}
