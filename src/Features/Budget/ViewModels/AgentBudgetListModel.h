#pragma once

#include "Features/Budget/Models/BudgetSnapshot.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The agent budgets of the last refresh, in the order of their rules.
class AgentBudgetListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the budget page model")

public:
    enum Role {
        AgentIdRole = Qt::UserRole + 1,
        LabelRole,
        TokensUsedTextRole,
        HasLimitRole,
        TokenPercentRole,
        StatusRole, // a BudgetPageModel::Status, from the overall status
    };

    explicit AgentBudgetListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Keeps the agent snapshots only.
    void setSnapshots(const QList<BudgetSnapshot> &snapshots);

private:
    friend class KeyedRowsUpdate;

    QList<BudgetSnapshot> m_snapshots;
};
