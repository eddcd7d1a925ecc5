/*
 * Declares the object the budget page binds to. Data comes in through setSnapshots() and
 * setRules() and goes out as read-only properties, so nothing is edited here. Each setter has its
 * own signal, so a change of rules doesn't make views reread the usage figures.
 */
#pragma once

#include "Features/Budget/Models/BudgetRule.h"
#include "Features/Budget/Models/BudgetSnapshot.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AgentBudgetListModel;
class BudgetRuleListModel;
// The types are only forward declared above, but the code moc generates for the pointer properties
// needs them in full.
Q_MOC_INCLUDE("Features/Budget/ViewModels/AgentBudgetListModel.h")
Q_MOC_INCLUDE("Features/Budget/ViewModels/BudgetRuleListModel.h")

// What the budget page shows of the published rules and snapshots: the global
// usage overview, the agent budgets and the rules list. The dashboard feeds it.
class BudgetPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard")
    Q_PROPERTY(bool hasGlobalSnapshot READ hasGlobalSnapshot NOTIFY snapshotsChanged)
    Q_PROPERTY(QString globalUsedText READ globalUsedText NOTIFY snapshotsChanged)
    Q_PROPERTY(QString globalLimitText READ globalLimitText NOTIFY snapshotsChanged)
    Q_PROPERTY(QString globalPercentText READ globalPercentText NOTIFY snapshotsChanged)
    Q_PROPERTY(double globalPercent READ globalPercent NOTIFY snapshotsChanged)
    Q_PROPERTY(Status globalStatus READ globalStatus NOTIFY snapshotsChanged)
    Q_PROPERTY(bool globalHasLimit READ globalHasLimit NOTIFY snapshotsChanged)
    Q_PROPERTY(AgentBudgetListModel *agentBudgets READ agentBudgets CONSTANT)
    Q_PROPERTY(bool hasAgentBudgets READ hasAgentBudgets NOTIFY snapshotsChanged)
    Q_PROPERTY(BudgetRuleListModel *rules READ rules CONSTANT)
    Q_PROPERTY(bool hasRules READ hasRules NOTIFY rulesChanged)

public:
    // A BudgetStatus for views; the colour and label follow it.
    enum Status { Ok, Warn, Over };
    // Makes the values usable by name in QML. They must keep the numbering of BudgetStatus, since
    // globalStatus() casts one to the other and the agent rows send theirs as plain integers.
    Q_ENUM(Status)

    explicit BudgetPageModel(QObject *parent = nullptr);

    void setSnapshots(const QList<BudgetSnapshot> &snapshots);
    void setRules(const QList<BudgetRule> &rules);

    bool hasGlobalSnapshot() const { return m_global.has_value(); }
    QString globalUsedText() const;
    QString globalLimitText() const;
    QString globalPercentText() const;
    // A fraction of the limit, not capped at 1: 150,000 tokens against a limit of 100,000 give
    // 1.5.
    double globalPercent() const;
    Status globalStatus() const;
    bool globalHasLimit() const;
    // CONSTANT because the model object stays the same for the page's lifetime; its rows change
    // through its own model signals.
    AgentBudgetListModel *agentBudgets() const { return m_agentBudgets; }
    bool hasAgentBudgets() const { return m_hasAgentBudgets; }
    BudgetRuleListModel *rules() const { return m_rules; }
    bool hasRules() const;

Q_SIGNALS:
    void snapshotsChanged();
    void rulesChanged();

private:
    // A copy, so it stays valid after the list given to setSnapshots() is gone.
    std::optional<BudgetSnapshot> m_global;
    bool m_hasAgentBudgets = false;
    // Both list models are children of this object, which deletes them with itself.
    AgentBudgetListModel *m_agentBudgets;
    BudgetRuleListModel *m_rules;
};
