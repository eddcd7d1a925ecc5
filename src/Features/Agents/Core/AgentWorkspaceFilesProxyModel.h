#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// One group of an agent's file editors: all, the three core files, or the optional ones.
class AgentWorkspaceFilesProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Group group READ group WRITE setGroup NOTIFY groupChanged)

public:
    enum class Group { All, Core, Optional };
    Q_ENUM(Group)

    using QSortFilterProxyModel::QSortFilterProxyModel;

    Group group() const { return m_group; }
    void setGroup(Group group);

Q_SIGNALS:
    void groupChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    Group m_group = Group::All;
};
