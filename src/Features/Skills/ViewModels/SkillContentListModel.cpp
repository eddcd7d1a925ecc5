/*
 * Serves the skill page's rows to QML as a flat list, with a role for each value a delegate reads.
 * A new list arrives whole through setRows, which applies it to the kept one by row key. The same
 * key leads from a row in the view back to its data through row(), so it has to stay the same for
 * a row from one list to the next.
 */
#include "Features/Skills/ViewModels/SkillContentListModel.h"

#include "Features/Skills/Views/SkillIconImageProvider.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

#include <algorithm>

int SkillContentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SkillContentListModel::data(const QModelIndex &index, int role) const
{
    // Refuses an index that is invalid, out of range or from another model, so the at() below
    // stays within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SkillContentRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole: return static_cast<int>(row.kind);
    case RowKeyRole: return row.key;
    case TitleRole: return row.title;
    case CountRole: return row.count;
    case DisplayNameRole: return row.displayName;
    case DescriptionRole: return row.description;
    case IconSourceRole: return SkillIconImageProvider::imageSource(row.iconURL.value_or(QUrl()));
    case ControlRole: return static_cast<int>(row.control);
    case IsInstallingRole: return row.isInstalling;
    case ShowsDividerRole: return row.showsDivider;
    default: return {};
    }
}

QHash<int, QByteArray> SkillContentListModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {RowKeyRole, "rowKey"},
        {TitleRole, "title"},
        {CountRole, "count"},
        {DisplayNameRole, "displayName"},
        {DescriptionRole, "rowDescription"},
        {IconSourceRole, "iconSource"},
        {ControlRole, "control"},
        {IsInstallingRole, "isInstalling"},
        {ShowsDividerRole, "showsDivider"},
    };
}

void SkillContentListModel::setRows(const QList<SkillContentRow> &rows)
{
    KeyedRowsUpdate::apply(*this, m_rows, rows, [](const SkillContentRow &row) { return row.key; });
}

// Returns a copy, which stays usable after setRows replaces the list; a key no longer in the list
// gives nothing.
std::optional<SkillContentRow> SkillContentListModel::row(const QString &key) const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [&key](const SkillContentRow &row) { return row.key == key; });
    return found == m_rows.cend() ? std::nullopt : std::optional<SkillContentRow>(*found);
}
