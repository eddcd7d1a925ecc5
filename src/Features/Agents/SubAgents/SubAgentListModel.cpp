/*
 * Presents the agent list as card rows for QML. setAgents merges a new list into the rows by agent
 * id, and data derives the remaining values on request: the short model name, whether deletion is
 * offered, which persona texts exist and the card's row. The row depends on the position in the
 * list and not on the agent, so a change of order has to be announced separately.
 */
#include "SubAgentListModel.h"

#include "Features/Agents/SubAgents/AgentCardRows.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

namespace {
// A text of nothing but whitespace counts as missing.
bool hasContent(const QString &text)
{
    return !text.trimmed().isEmpty();
}
}

// Section -1 is the last one: "vendor/family/name" gives "name".
QString SubAgentListModel::modelShortName(const QString &model)
{
    return model.section(QLatin1Char('/'), -1);
}

void SubAgentListModel::setAgents(const SubAgentInfoList &agents)
{
    // Taken before the update, which changes m_agents in place. The comparison below covers order
    // as well as membership.
    const QStringList idsBefore = ids();
    KeyedRowsUpdate::apply(*this, m_agents, agents, [](const SubAgentInfo &agent) { return agent.id; });
    // A card's row follows its place: after a move, insertion or removal every
    // card may sit in another row, and a row filter over this list must look again.
    if (ids() != idsBefore && !m_agents.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_agents.size()) - 1));
}

QStringList SubAgentListModel::ids() const
{
    QStringList ids;
    ids.reserve(m_agents.size());
    for (const SubAgentInfo &agent : m_agents)
        ids.append(agent.id);
    return ids;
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
        // The default agent and the one with the id "commander" cannot be deleted.
        return !agent.isDefault && agent.id != QLatin1StringView("commander");
    case HasIdentityRole:
        return hasContent(agent.identityContent);
    case HasSoulRole:
        return hasContent(agent.soulContent);
    case HasMemoryRole:
        return hasContent(agent.memoryContent);
    case RowRole:
        // Computed from the current position at each read, so no stored row number can go stale.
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
