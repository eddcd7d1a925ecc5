/*
 * Serves a fixed list of catalogue entries to views. The list is taken over at construction, and
 * translated texts are looked up whenever a view asks, in the locale current at that moment.
 */
#include "Features/Agents/Marketplace/MarketplaceAgentListModel.h"

#include "Localization/I18n.h"

MarketplaceAgentListModel::MarketplaceAgentListModel(QList<MarketplaceAgent> agents, QObject *parent)
    : QAbstractListModel(parent)
    , m_agents(std::move(agents))
{
}

int MarketplaceAgentListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which would be a row, has no children.
    return parent.isValid() ? 0 : int(m_agents.size());
}

QVariant MarketplaceAgentListModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes, child indexes and those of other models before the row is used
    // to reach into the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MarketplaceAgent &agent = m_agents.at(index.row());
    switch (role) {
    case AgentIdRole:
        return agent.id;
    // The division as stored, untranslated, which is also what the proxy model's filter compares;
    // DivisionRole gives the translated name for display.
    case CatalogueDivisionRole:
        return agent.division;
    case NameRole:
    case Qt::DisplayRole:
        return agent.display(I18n::currentLocaleIdentifier()).name;
    case DivisionRole:
        return agent.display(I18n::currentLocaleIdentifier()).division;
    case DescriptionRole:
        return agent.display(I18n::currentLocaleIdentifier()).description;
    default:
        return {};
    }
}

QHash<int, QByteArray> MarketplaceAgentListModel::roleNames() const
{
    return {{AgentIdRole, "agentId"},
            {NameRole, "name"},
            {DivisionRole, "division"},
            {DescriptionRole, "description"},
            {CatalogueDivisionRole, "catalogueDivision"}};
}
