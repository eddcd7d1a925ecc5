#pragma once

#include "Features/Agents/SubAgents/SubAgentInfo.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The agents page's cards, in the order of the agent list.
class SubAgentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the agents page")

public:
    enum Role {
        AgentIdRole = Qt::UserRole + 1,
        NameRole,
        ModelShortNameRole,
        IsDefaultRole,
        CanDeleteRole,
        HasIdentityRole,
        HasSoulRole,
        HasMemoryRole,
        RowRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setAgents(const SubAgentInfoList &agents);
    // The text after the last "/" of a model, the whole text without one.
    static QString modelShortName(const QString &model);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class KeyedRowsUpdate;
    QStringList ids() const;

    SubAgentInfoList m_agents;
};
