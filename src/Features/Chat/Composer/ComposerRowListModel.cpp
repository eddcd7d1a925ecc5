/*
 * Serves a flat list of composer rows to QML and updates it in place. setRows passes the held and
 * the new rows to KeyedRowsUpdate, which works on m_rows directly, and then reports a changed
 * count.
 */
#include "Features/Chat/Composer/ComposerRowListModel.h"

#include "Shared/ListModels/KeyedRowsUpdate.h"

ComposerRowListModel::ComposerRowListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ComposerRowListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has children only under the invalid root index.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ComposerRowListModel::data(const QModelIndex &index, int role) const
{
    // Rejects out-of-range indexes and those of other models before at() is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ComposerRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return QVariant::fromValue(row.kind);
    case KeyRole:
        return row.key;
    case TitleRole:
        return row.title;
    case DetailRole:
        return row.detail;
    case BadgeRole:
        return row.badge;
    case CountRole:
        return row.count;
    case IsSelectedRole:
        return row.isSelected;
    default:
        return {};
    }
}

QHash<int, QByteArray> ComposerRowListModel::roleNames() const
{
    return {{KindRole, "kind"},     {KeyRole, "rowKey"}, {TitleRole, "title"},          {DetailRole, "detail"},
            {BadgeRole, "badge"},   {CountRole, "count"}, {IsSelectedRole, "isSelected"}};
}

void ComposerRowListModel::setRows(const QList<ComposerRow> &rows)
{
    // Taken before the update, because apply changes m_rows.
    const qsizetype before = m_rows.size();
    // Kind is part of the identity, so a skill and an agent of the same name remain two rows.
    KeyedRowsUpdate::apply(*this, m_rows, rows,
                           [](const ComposerRow &row) { return std::pair(int(row.kind), row.key); });
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}
