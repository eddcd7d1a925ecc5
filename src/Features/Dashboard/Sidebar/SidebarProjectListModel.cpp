/*
 * Serves project groups as flat rows: setGroups hands each new list to a keyed update of the
 * stored one, and rowCount and data answer from that stored list.
 */
#include "Features/Dashboard/Sidebar/SidebarProjectListModel.h"

#include "Shared/ListModels/KeyedRowsUpdate.h"

SidebarProjectListModel::SidebarProjectListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SidebarProjectListModel::setGroups(const QList<ProjectSessionGroup> &groups)
{
    const qsizetype before = m_groups.size();
    KeyedRowsUpdate::apply(*this, m_groups, groups, [](const ProjectSessionGroup &group) { return group.project.id; });
    // Checked after the update, so listeners read the new count; swapping one group for another
    // keeps the size and sends no signal.
    if (m_groups.size() != before)
        emit countChanged();
}

int SidebarProjectListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows in a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QVariant SidebarProjectListModel::data(const QModelIndex &index, int role) const
{
    // Turns away an index without a matching row, so at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ProjectSessionGroup &group = m_groups.at(index.row());
    switch (role) {
    case ProjectIdRole:
        return group.project.id;
    case DisplayNameRole:
        return group.project.displayName;
    case IsCollapsedRole:
        return group.binding.isCollapsed;
    case SessionCountRole:
        return static_cast<int>(group.sessions.size());
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarProjectListModel::roleNames() const
{
    return {{ProjectIdRole, "projectId"}, {DisplayNameRole, "displayName"}, {IsCollapsedRole, "isCollapsed"},
            {SessionCountRole, "sessionCount"}};
}
