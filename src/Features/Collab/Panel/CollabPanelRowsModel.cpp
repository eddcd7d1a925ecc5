/*
 * Serves rows of named values to QML views, with one role for each name given at construction.
 * data() turns a role back into its name and looks that name up in the row, so the keys of the
 * rows must be spelled like the role names.
 */
#include "Features/Collab/Panel/CollabPanelRowsModel.h"

#include "Shared/ListModels/KeyedRowsUpdate.h"

CollabPanelRowsModel::CollabPanelRowsModel(const QList<QByteArray> &roleNames, QObject *parent)
    : QAbstractListModel(parent)
{
    int role = Qt::UserRole + 1;
    // The key takes the first role, Qt::UserRole + 1, and the given names follow in their order.
    m_roleNames.insert(role++, keyName.toUtf8());
    for (const QByteArray &name : roleNames)
        m_roleNames.insert(role++, name);
}

int CollabPanelRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CollabPanelRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto name = m_roleNames.constFind(role);
    if (name == m_roleNames.cend())
        return {};
    return m_rows.at(index.row()).value(QString::fromUtf8(*name));
}

void CollabPanelRowsModel::setRows(const QList<QVariantMap> &rows)
{
    // Taken before the update, which works on m_rows itself.
    const int before = count();
    KeyedRowsUpdate::apply(*this, m_rows, rows, [](const QVariantMap &row) { return row.value(keyName).toString(); });
    if (count() != before)
        Q_EMIT countChanged();
}
