/*
 * Narrows the settings sidebar to the groups and sections that match the search text. A new text
 * recomputes the visible groups once, and the row filter then looks each source row up in that
 * list, so the list has to be refreshed before the filter is invalidated.
 */
#include "Features/Settings/Views/SettingsSectionListProxyModel.h"

#include "Features/Settings/Views/SettingsSectionListModel.h"
#include "Localization/I18n.h"

SettingsSectionListProxyModel::SettingsSectionListProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent), m_visibleGroups(SettingsPageGroup::all())
{
}

void SettingsSectionListProxyModel::setSourceList(SettingsSectionListModel *model)
{
    if (m_sourceList == model)
        return;
    // Set before setSourceModel, because filterAcceptsRow reads this pointer and rejects every row
    // while it is null.
    m_sourceList = model;
    setSourceModel(model);
    Q_EMIT sourceListChanged();
}

void SettingsSectionListProxyModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    refilter();
    Q_EMIT searchTextChanged();
}

void SettingsSectionListProxyModel::refilter()
{
    m_visibleGroups = SettingsPageGroup::filteredGroups(SettingsPageGroup::all(), m_searchText, &I18n::t);
    invalidateFilter();
}

bool SettingsSectionListProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!m_sourceList)
        return false;
    const SettingsSectionListModel::Row &row = m_sourceList->row(sourceRow);
    for (const SettingsPageGroup &group : m_visibleGroups) {
        if (group.key != row.groupKey)
            continue;
        // A header stays as long as its group is visible; a section row must also be among the
        // sections the group kept.
        return row.kind == SettingsSectionListModel::Header || group.sections.contains(row.section);
    }
    return false;
}
