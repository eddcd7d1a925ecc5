/*
 * Declares a flat list model over project groups that QML can read but not create; count is
 * computed from the stored list, so the two cannot drift apart.
 */
#pragma once

#include "Features/Sessions/Models/ProjectSessionGroup.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// One agent's project folders, in the order the sidebar shows them; rows
// follow the project id.
class SidebarProjectListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the sidebar state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Starts past Qt::UserRole, so these roles cannot collide with Qt's own.
    enum Role { ProjectIdRole = Qt::UserRole + 1, DisplayNameRole, IsCollapsedRole, SessionCountRole };
    Q_ENUM(Role)

    explicit SidebarProjectListModel(QObject *parent = nullptr);

    void setGroups(const QList<ProjectSessionGroup> &groups);
    int count() const { return static_cast<int>(m_groups.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    // Lets the updater call the model's protected row-change methods, such as beginInsertRows.
    friend class KeyedRowsUpdate;

    QList<ProjectSessionGroup> m_groups;
};
