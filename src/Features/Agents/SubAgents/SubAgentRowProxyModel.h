/*
 * Gives QML one card row as a filtered view, chosen by a property.
 */
#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// The cards of one row of the agents page.
class SubAgentRowProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    int row() const { return m_row; }
    void setRow(int row);

Q_SIGNALS:
    void rowChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // Stays -1 until a row is set, so a first setRow(0) still counts as a change.
    int m_row = -1;
};
