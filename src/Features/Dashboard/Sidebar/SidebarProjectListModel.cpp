#include "Features/Dashboard/Sidebar/SidebarProjectListModel.h"

SidebarProjectListModel::SidebarProjectListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SidebarProjectListModel::setGroups(const QList<ProjectSessionGroup> &groups)
{
    if (groups == m_groups)
        return;
    const bool sameProjects = groups.size() == m_groups.size()
        && std::equal(groups.begin(), groups.end(), m_groups.begin(),
                      [](const ProjectSessionGroup &a, const ProjectSessionGroup &b) { return a.project.id == b.project.id; });
    if (sameProjects) {
        m_groups = groups;
        emit dataChanged(index(0), index(rowCount() - 1), {DisplayNameRole, IsCollapsedRole, SessionCountRole});
        return;
    }
    beginResetModel();
    m_groups = groups;
    endResetModel();
    emit countChanged();
}

int SidebarProjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SidebarProjectListModel::data(const QModelIndex &index, int role) const
{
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
