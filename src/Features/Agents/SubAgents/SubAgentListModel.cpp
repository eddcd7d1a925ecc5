#include "SubAgentListModel.h"

#include "Features/Agents/SubAgents/AgentCardRows.h"

namespace {
bool hasContent(const QString &text)
{
    return !text.trimmed().isEmpty();
}
}

QString SubAgentListModel::modelShortName(const QString &model)
{
    return model.section(QLatin1Char('/'), -1);
}

void SubAgentListModel::setAgents(const SubAgentInfoList &agents)
{
    const bool sameIds = agents.size() == m_agents.size()
        && std::equal(agents.begin(), agents.end(), m_agents.begin(),
                      [](const SubAgentInfo &a, const SubAgentInfo &b) { return a.id == b.id; });
    if (!sameIds) {
        beginResetModel();
        m_agents = agents;
        endResetModel();
        return;
    }
    m_agents = agents;
    if (!m_agents.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_agents.size()) - 1));
}

int SubAgentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_agents.size());
}

QVariant SubAgentListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SubAgentInfo &agent = m_agents.at(index.row());
    switch (role) {
    case AgentIdRole:
        return agent.id;
    case NameRole:
        return agent.name;
    case ModelShortNameRole:
        return agent.model.isEmpty() ? QString() : modelShortName(agent.model);
    case IsDefaultRole:
        return agent.isDefault;
    case CanDeleteRole:
        return !agent.isDefault && agent.id != QLatin1StringView("commander");
    case HasIdentityRole:
        return hasContent(agent.identityContent);
    case HasSoulRole:
        return hasContent(agent.soulContent);
    case HasMemoryRole:
        return hasContent(agent.memoryContent);
    case RowRole:
        return AgentCardRows::rowOf(index.row(), int(m_agents.size()));
    default:
        return {};
    }
}

QHash<int, QByteArray> SubAgentListModel::roleNames() const
{
    return {{AgentIdRole, "agentId"},         {NameRole, "name"},         {ModelShortNameRole, "modelShortName"},
            {IsDefaultRole, "isDefault"},     {CanDeleteRole, "canDelete"}, {HasIdentityRole, "hasIdentity"},
            {HasSoulRole, "hasSoul"},         {HasMemoryRole, "hasMemory"}, {RowRole, "cardRow"}};
}
