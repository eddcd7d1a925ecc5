#pragma once

#include "Features/CatalogKit/State/CatalogContentRow.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <optional>

// The rows of a catalog page's current mode: section headers, catalog rows
// and installed rows, kept by their key across passes. CatalogRowListModel
// holds the rows of one kind.
class CatalogContentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a catalog page")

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

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    virtual const CatalogRowFace &faceAt(qsizetype row) const = 0;
    // The row's trailing control, as its kind numbers them.
    virtual int controlAt(qsizetype row) const = 0;
};

// `Row` is a CatalogRowFace with a `control` enum of its kind.
template <typename Row>
class CatalogRowListModel final : public CatalogContentListModel
{
public:
    using CatalogContentListModel::CatalogContentListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows)
    {
        KeyedRowsUpdate::apply(*this, m_rows, rows, [](const Row &row) { return row.key; });
    }
    std::optional<Row> row(const QString &key) const
    {
        const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [&key](const Row &row) { return row.key == key; });
        return found == m_rows.cend() ? std::nullopt : std::optional<Row>(*found);
    }
    // The row of the key when it is a catalog row with its item.
    std::optional<Row> catalogRow(const QString &key) const
    {
        std::optional<Row> found = row(key);
        return found && found->kind == Row::Kind::CatalogItem && found->catalogItem ? found : std::nullopt;
    }

private:
    friend class KeyedRowsUpdate;

    const CatalogRowFace &faceAt(qsizetype row) const override { return m_rows.at(row); }
    int controlAt(qsizetype row) const override { return static_cast<int>(m_rows.at(row).control); }

    QList<Row> m_rows;
};
