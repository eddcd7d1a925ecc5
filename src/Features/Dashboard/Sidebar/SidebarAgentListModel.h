#pragma once

#include "Shared/Models/AgentOption.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The agents the sidebar lists, in the core's order, without internal agents.
class SidebarAgentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the sidebar state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { AgentIdRole = Qt::UserRole + 1, NameRole, IsRemovableRole };
    Q_ENUM(Role)

    explicit SidebarAgentListModel(QObject *parent = nullptr);

    void setAgents(const QList<AgentOption> &agents);
    int count() const { return static_cast<int>(m_agents.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "main", "commander" and internal agents cannot be removed from the sidebar.
    static bool isRemovable(const QString &agentId);

Q_SIGNALS:
    void countChanged();

private:
    friend class KeyedRowsUpdate;

    QList<AgentOption> m_agents;
};
