#pragma once

#include "Features/Plugins/State/PluginContentRow.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The rows of the plugins page's current mode: section headers, catalog
// rows and installed rows, kept by their key across passes.
class PluginContentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PluginsPageViewModel")

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        RowKeyRole,
        TitleRole,
        CountRole,
        IsFirstGroupRole,
        DisplayNameRole,
        DescriptionRole,
        SystemIconNameRole,
        IconSourceRole,
        ControlRole,
        IsInstallingRole,
        ShowsDividerRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<PluginContentRow> &rows() const { return m_rows; }
    void setRows(const QList<PluginContentRow> &rows);
    std::optional<PluginContentRow> row(const QString &key) const;

private:
    friend class KeyedRowsUpdate;

    QList<PluginContentRow> m_rows;
};
