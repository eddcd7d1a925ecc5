#pragma once

#include "Features/Settings/Views/SettingsPageGroup.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The settings sidebar as rows: each group's header followed by its pages.
// Fixed content; the search lives in SettingsSectionListProxyModel.
class SettingsSectionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum RowKind { Header, Page };
    Q_ENUM(RowKind)

    enum Role { KindRole = Qt::UserRole + 1, GroupKeyRole, SectionRole, TitleRole, SystemImageRole };

    explicit SettingsSectionListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    struct Row
    {
        RowKind kind;
        QString groupKey;
        SettingsPageSection section;
    };
    const Row &row(int index) const { return m_rows.at(index); }

private:
    QList<Row> m_rows;
};
