/*
 * Narrows the entry list by division and search text, both of which must accept a row. Each setter
 * ignores an unchanged value, and otherwise refilters before it signals the change.
 */
#include "Features/Agents/Marketplace/MarketplaceAgentProxyModel.h"

#include "Features/Agents/Marketplace/MarketplaceAgentListModel.h"
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Localization/I18n.h"

MarketplaceAgentProxyModel::MarketplaceAgentProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void MarketplaceAgentProxyModel::setDivision(const QString &division)
{
    if (m_division == division)
        return;
    m_division = division;
    invalidateFilter();
    Q_EMIT divisionChanged();
}

void MarketplaceAgentProxyModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    // Folded once here rather than for every row tested.
    m_foldedSearchText = MarketplaceCatalog::folded(text);
    invalidateFilter();
    Q_EMIT searchTextChanged();
}

bool MarketplaceAgentProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The filter needs whole entries, not roles, so with no source or one of another type it
    // accepts no row.
    const auto *source = qobject_cast<const MarketplaceAgentListModel *>(sourceModel());
    if (!source)
        return false;
    const MarketplaceAgent &agent = source->agentAt(sourceRow);
    // Compared with the stored division, so the filter must be set to the untranslated name.
    if (!m_division.isEmpty() && agent.division != m_division)
        return false;
    return m_searchText.isEmpty() || MarketplaceCatalog::matches(agent, m_foldedSearchText, I18n::currentLocaleIdentifier());
}
