#include "Features/Chat/Composer/ComposerRowListModel.h"

ComposerRowListModel::ComposerRowListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ComposerRowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ComposerRowListModel::data(const QModelIndex &index, int role) const
{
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
    if (rows == m_rows)
        return;
    if (sameKeys(rows)) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i) == m_rows.at(i))
                continue;
            m_rows[i] = rows.at(i);
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    // A new filter or list: the rows are a different set.
    beginResetModel();
    m_rows = rows;
    endResetModel();
    Q_EMIT countChanged();
}

bool ComposerRowListModel::sameKeys(const QList<ComposerRow> &rows) const
{
    if (rows.size() != m_rows.size())
        return false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).key != m_rows.at(i).key || rows.at(i).kind != m_rows.at(i).kind)
            return false;
    }
    return true;
}
