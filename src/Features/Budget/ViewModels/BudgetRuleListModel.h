/*
 * Declares a read-only list model whose rows are replaced as a whole through setRules(). QML
 * reaches the values by the names from roleNames(), which must cover the same roles as data().
 */
#pragma once

#include "Features/Budget/Models/BudgetRule.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The rules list of the budget page, in the user's order.
class BudgetRuleListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the budget page model")

public:
    enum Role {
        RuleIdRole = Qt::UserRole + 1,
        LabelRole,
        IsGlobalRole,
        IsEnabledRole,
        TokenLimitTextRole,
    };

    explicit BudgetRuleListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRules(const QList<BudgetRule> &rules);
    const QList<BudgetRule> &rules() const { return m_rules; }

private:
    // Gives the update access to m_rules and to the protected row-change methods a model must
    // call.
    friend class KeyedRowsUpdate;

    QList<BudgetRule> m_rules;
};
