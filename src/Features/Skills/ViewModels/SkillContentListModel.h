#pragma once

#include "Features/Skills/State/SkillContentRow.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The rows of the skills page's current mode: a section header, then catalog
// and installed rows, kept by their key across passes.
class SkillContentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by SkillsPageViewModel")

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        RowKeyRole,
        TitleRole,
        CountRole,
        DisplayNameRole,
        DescriptionRole,
        IconSourceRole,
        ControlRole,
        IsInstallingRole,
        ShowsDividerRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<SkillContentRow> &rows() const { return m_rows; }
    void setRows(const QList<SkillContentRow> &rows);
    std::optional<SkillContentRow> row(const QString &key) const;

private:
    friend class KeyedRowsUpdate;

    QList<SkillContentRow> m_rows;
};
