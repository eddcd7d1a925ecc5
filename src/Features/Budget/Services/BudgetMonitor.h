#pragma once

#include "Features/Budget/Models/BudgetRule.h"
#include "Features/Budget/Models/BudgetSnapshot.h"
#include "Features/Budget/Services/BudgetMonitorOperations.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

class BudgetService;

// The window's budgets: the one budget service, the published rules (a copy
// of the service's, made by syncRules) and the snapshots of the last refresh,
// one per enabled rule, which the sidebar and pages show.
class BudgetMonitor : public QObject
{
    Q_OBJECT

public:
    explicit BudgetMonitor(BudgetMonitorOperations operations, QObject *parent = nullptr);

    BudgetService *service() const { return m_service; }
    const QList<BudgetRule> &rules() const { return m_rules; }
    const QList<BudgetSnapshot> &snapshots() const { return m_snapshots; }
    bool isLoading() const { return m_isLoading; }
    // The only place budgets are evaluated and notices posted; there is no timer.
    QCoro::Task<> load();
    void syncRules();

Q_SIGNALS:
    // Also when a refresh starts or ends.
    void snapshotsChanged();
    void rulesChanged();

private:
    BudgetMonitorOperations m_operations;
    BudgetService *m_service;
    QList<BudgetRule> m_rules;
    QList<BudgetSnapshot> m_snapshots;
    bool m_isLoading = false;
};
