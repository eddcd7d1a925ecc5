/*
 * Exposes composer rows to QML as a read-only list with a count property. C++ replaces the content
 * as a whole through setRows, and views learn of it through model signals and countChanged.
 */
#pragma once

#include "Features/Chat/Composer/ComposerRow.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The rows of one composer list (suggestions, model panel, pending queue).
// Rows follow their kind and key.
class ComposerRowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the composer view model")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // Starting above Qt::UserRole avoids a clash with Qt's built-in roles.
    enum Role { KindRole = Qt::UserRole + 1, KeyRole, TitleRole, DetailRole, BadgeRole, CountRole, IsSelectedRole };

    explicit ComposerRowListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ComposerRow> &rows() const { return m_rows; }
    void setRows(const QList<ComposerRow> &rows);

Q_SIGNALS:
    void countChanged();

private:
    // The row-change functions of QAbstractItemModel are protected, so the helper needs friendship
    // to call them.
    friend class KeyedRowsUpdate;

    QList<ComposerRow> m_rows;
};
