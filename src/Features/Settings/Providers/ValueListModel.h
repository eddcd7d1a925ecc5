#pragma once

#include <QAbstractListModel>
#include <QList>

#include <algorithm>

// A list model over plain values that follows a new list with row signals:
// rows kept at both ends stay (changed ones report dataChanged), the rows in
// between are removed and inserted. `Identity` tells which values are the
// same row.
template <typename Value, typename Identity>
class ValueListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_values.size()); }
    const QList<Value> &values() const { return m_values; }

protected:
    void setValues(const QList<Value> &values)
    {
        const Identity same;
        const qsizetype common = std::min(m_values.size(), values.size());
        qsizetype prefix = 0;
        while (prefix < common && same(m_values[prefix], values[prefix]))
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < common - prefix
               && same(m_values[m_values.size() - 1 - suffix], values[values.size() - 1 - suffix]))
            ++suffix;

        const qsizetype oldMiddleEnd = m_values.size() - suffix;
        if (oldMiddleEnd > prefix) {
            beginRemoveRows({}, int(prefix), int(oldMiddleEnd - 1));
            m_values.remove(prefix, oldMiddleEnd - prefix);
            endRemoveRows();
        }
        const qsizetype newMiddleEnd = values.size() - suffix;
        if (newMiddleEnd > prefix) {
            beginInsertRows({}, int(prefix), int(newMiddleEnd - 1));
            for (qsizetype row = prefix; row < newMiddleEnd; ++row)
                m_values.insert(row, values[row]);
            endInsertRows();
        }
        for (qsizetype row = 0; row < m_values.size(); ++row) {
            if (m_values[row] == values[row])
                continue;
            m_values[row] = values[row];
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
        }
    }

private:
    QList<Value> m_values;
};
