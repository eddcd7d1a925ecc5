/*
 * Presents the agents of the sessions summary as list rows. The constructor and each later change
 * signal lead to reload(), which brings a held copy of the agents up to date by agent id. The
 * other methods read only that copy, so a view's rows change only through the update. The summary
 * view model must not be null.
 */
#include "Features/Status/ViewModels/AgentSessionListModel.h"

#include "Features/Status/Models/StatusNumberFormat.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

AgentSessionListModel::AgentSessionListModel(StatusSummaryViewModel *summary, QObject *parent)
    : QAbstractListModel(parent)
    , m_summary(summary)
{
    connect(summary, &StatusSummaryViewModel::sessionsSummaryChanged, this, &AgentSessionListModel::reload);
    // A summary that is already there sends no signal, so the first fill is done by hand.
    reload();
}

void AgentSessionListModel::reload()
{
    const qsizetype before = m_agents.size();
    const auto &summary = m_summary->sessionsSummary();
    KeyedRowsUpdate::apply(*this, m_agents, summary ? summary->agents : QList<AgentSessionInfo>(),
                           [](const AgentSessionInfo &agent) { return agent.agentId; });
    // Agents may be exchanged or reordered with their number unchanged; count then stays quiet.
    if (m_agents.size() != before)
        Q_EMIT countChanged();
}

int AgentSessionListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a row has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_agents.size());
}

QVariant AgentSessionListModel::data(const QModelIndex &index, int role) const
{
    // Turns away foreign, nested and out-of-range indexes before at(), which requires a valid row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AgentSessionInfo &agent = m_agents.at(index.row());
    switch (role) {
    case AgentIdRole: return agent.agentId;
    case ModelRole: return agent.model;
    case LastActiveTextRole:
        return agent.lastActiveAt ? StatusNumberFormat::formatLastActive(*agent.lastActiveAt) : QString();
    // The plain number is there for sorting, as text would put "9" after "10".
    case TotalTokensRole: return agent.totalTokens;
    case TotalTokensTextRole: return StatusNumberFormat::formatNumber(agent.totalTokens);
    default: return {};
    }
}

QHash<int, QByteArray> AgentSessionListModel::roleNames() const
{
    return {{AgentIdRole, "agentId"},
            {ModelRole, "model"},
            {LastActiveTextRole, "lastActiveText"},
            {TotalTokensRole, "totalTokens"},
            {TotalTokensTextRole, "totalTokensText"}};
}
