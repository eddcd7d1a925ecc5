#pragma once

#include "Shared/ListModels/KeyedRowsUpdate.h"

#include <QAbstractListModel>
#include <QList>

// A list model over plain values that follows a new list with row signals,
// matching rows by the key `KeyOf` takes from a value.
template <typename Value, typename KeyOf>
class ValueListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_values.size()); }
    const QList<Value> &values() const { return m_values; }

protected:
    void setValues(const QList<Value> &values) { KeyedRowsUpdate::apply(*this, m_values, values, KeyOf{}); }

private:
    friend class KeyedRowsUpdate;

    QList<Value> m_values;
};
