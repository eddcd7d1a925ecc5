#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One list of the collaboration panel: rows of named values, matched across
// refreshes by their "key" value, each name a role.
class CollabPanelRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the collaboration panel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static inline const QString keyName = QStringLiteral("key");

    CollabPanelRowsModel(const QList<QByteArray> &roleNames, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    void setRows(const QList<QVariantMap> &rows);

Q_SIGNALS:
    void countChanged();

private:
    friend class KeyedRowsUpdate;

    QHash<int, QByteArray> m_roleNames;
    QList<QVariantMap> m_rows;
};
