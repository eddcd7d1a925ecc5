/*
 * Serves the plugin page's rows to QML delegates as named roles. setRows() takes in new content
 * and hands the held rows, the new rows and a key function to a keyed update, so a row's key is
 * its identity from one pass to the next. data() then answers one role at a time from the held
 * rows, and row() finds a whole row again by the same key.
 */
#include "Features/Plugins/ViewModels/PluginContentListModel.h"

#include "Features/Plugins/Views/PluginIconImageProvider.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"
#include "Platform/TextBoundaries.h"

#include <algorithm>

int PluginContentListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would be a row, and rows in a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PluginContentListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index of another model or past the last row, so at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PluginContentRow &row = m_rows.at(index.row());
    switch (role) {
    // The enums cross to QML as plain integers, here and for the control role.
    case KindRole: return static_cast<int>(row.kind);
    case RowKeyRole: return row.key;
    case TitleRole: return row.title;
    case CountRole: return row.count;
    case IsFirstGroupRole: return row.isFirstGroup;
    case DisplayNameRole: return row.displayName;
    case DescriptionRole: return row.description;
    case SystemIconNameRole: return nonBlankTrimmed(row.systemIconName).value_or(QString());
    // A row without an icon address asks the provider with an empty URL.
    case IconSourceRole: return PluginIconImageProvider::imageSource(row.iconURL.value_or(QUrl()));
    case ControlRole: return static_cast<int>(row.control);
    case IsInstallingRole: return row.isInstalling;
    case ShowsDividerRole: return row.showsDivider;
    default: return {};
    }
}

QHash<int, QByteArray> PluginContentListModel::roleNames() const
{
    // Delegates bind to these strings, so renaming one breaks them without a compile error.
    return {
        {KindRole, "kind"},
        {RowKeyRole, "rowKey"},
        {TitleRole, "title"},
        {CountRole, "count"},
        {IsFirstGroupRole, "isFirstGroup"},
        {DisplayNameRole, "displayName"},
        {DescriptionRole, "rowDescription"},
        {SystemIconNameRole, "systemIconName"},
        {IconSourceRole, "iconSource"},
        {ControlRole, "control"},
        {IsInstallingRole, "isInstalling"},
        {ShowsDividerRole, "showsDivider"},
    };
}

void PluginContentListModel::setRows(const QList<PluginContentRow> &rows)
{
    KeyedRowsUpdate::apply(*this, m_rows, rows, [](const PluginContentRow &row) { return row.key; });
}

std::optional<PluginContentRow> PluginContentListModel::row(const QString &key) const
{
    // Gives the first match as a copy, which stays valid after the next setRows().
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [&key](const PluginContentRow &row) { return row.key == key; });
    return found == m_rows.cend() ? std::nullopt : std::optional<PluginContentRow>(*found);
}
