#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// A list model's rows in reverse order, so a bottom-to-top list shows its
// last row at the bottom and builds the rows around it first.
class ReversedRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *sourceModel READ sourceModel WRITE setSourceModel NOTIFY sourceModelChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    QAbstractItemModel *sourceModel() const { return m_source; }
    void setSourceModel(QAbstractItemModel *source);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row in this model of a source row, and back; -1 outside the rows.
    Q_INVOKABLE int fromSourceRow(int sourceRow) const;
    Q_INVOKABLE int toSourceRow(int row) const;

Q_SIGNALS:
    void sourceModelChanged();

private:
    void connectSource();
    int sourceCount() const;
    // A range of source rows [first, last] among `count` rows, as rows here.
    static std::pair<int, int> reversedRange(int first, int last, int count);

    QPointer<QAbstractItemModel> m_source;
};
