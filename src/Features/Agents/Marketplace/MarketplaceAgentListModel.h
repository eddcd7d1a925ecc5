/*
 * Declares a read-only, flat list model that offers entries to QML by role and to C++ code as
 * whole objects.
 */
#pragma once

#include "Features/Agents/Marketplace/MarketplaceAgent.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The catalogue entries as rows, with their texts in the interface language.
class MarketplaceAgentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by MarketplaceViewModel")

public:
    enum Role { AgentIdRole = Qt::UserRole + 1, NameRole, DivisionRole, DescriptionRole, CatalogueDivisionRole };
    Q_ENUM(Role)

    explicit MarketplaceAgentListModel(QList<MarketplaceAgent> agents, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row must lie between 0 and rowCount() - 1, as it is not checked here. The reference
    // points into the model's own list, so it must not outlive the model.
    const MarketplaceAgent &agentAt(int row) const { return m_agents.at(row); }

private:
    QList<MarketplaceAgent> m_agents;
};
