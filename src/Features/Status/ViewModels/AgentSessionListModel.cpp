#include "Features/Status/ViewModels/AgentSessionListModel.h"

#include "Features/Status/Models/StatusNumberFormat.h"
#include "Features/Status/ViewModels/StatusSummaryViewModel.h"

AgentSessionListModel::AgentSessionListModel(StatusSummaryViewModel *summary, QObject *parent)
    : QAbstractListModel(parent)
    , m_summary(summary)
{
    connect(summary, &StatusSummaryViewModel::sessionsSummaryChanged, this, [this] {
        beginResetModel();
        endResetModel();
        Q_EMIT countChanged();
    });
}

int AgentSessionListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_summary->sessionsSummary())
        return 0;
    return int(m_summary->sessionsSummary()->agents.size());
}

QVariant AgentSessionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AgentSessionInfo &agent = m_summary->sessionsSummary()->agents.at(index.row());
    switch (role) {
    case AgentIdRole: return agent.agentId;
    case ModelRole: return agent.model;
    case LastActiveTextRole:
        return agent.lastActiveAt ? StatusNumberFormat::formatLastActive(*agent.lastActiveAt) : QString();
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
