#pragma once

#include "Shared/Models/AgentOption.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The agents the add-job sheet offers, in the order of the core configuration.
class CronAgentChoiceListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AddCronJobDraft")

public:
    enum Role { AgentIdRole = Qt::UserRole + 1, NameRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setAgents(const QList<AgentOption> &agents);
    // The row of the agent, -1 when it is not offered.
    Q_INVOKABLE int rowOf(const QString &agentId) const;
    Q_INVOKABLE QString agentIdAt(int row) const;

private:
    friend class KeyedRowsUpdate;

    QList<AgentOption> m_agents;
};
