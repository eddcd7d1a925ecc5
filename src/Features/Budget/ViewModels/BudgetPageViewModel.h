#pragma once

#include "Features/Budget/ViewModels/BudgetPageOperations.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AddBudgetRuleSheetModel;
class BudgetPageModel;
class BudgetService;
class EditBudgetRuleSheetModel;
Q_MOC_INCLUDE("Features/Budget/Services/BudgetService.h")
Q_MOC_INCLUDE("Features/Budget/ViewModels/AddBudgetRuleSheetModel.h")
Q_MOC_INCLUDE("Features/Budget/ViewModels/BudgetPageModel.h")
Q_MOC_INCLUDE("Features/Budget/ViewModels/EditBudgetRuleSheetModel.h")

// The budget page: what it shows of the host's published rules and
// snapshots, and its actions. Each action changes the rules first, then
// refreshes without waiting.
class BudgetPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's dashboard pages")
    Q_PROPERTY(BudgetPageModel *contents READ contents CONSTANT)
    Q_PROPERTY(BudgetService *budgetService READ budgetService CONSTANT)
    Q_PROPERTY(bool isLoadingBudgets READ isLoadingBudgets NOTIFY isLoadingBudgetsChanged)

public:
    BudgetPageViewModel(BudgetService *service, BudgetPageOperations operations, QObject *parent = nullptr);

    BudgetPageModel *contents() const { return m_contents; }
    BudgetService *budgetService() const { return m_service; }
    bool isLoadingBudgets() const { return m_isLoadingBudgets; }
    // The host's refresh, as it runs.
    void setLoadingBudgets(bool loading);

    // Deletes the agent's core session files, then refreshes.
    QCoro::Task<> resetAgentSession(QString agentId);

    Q_INVOKABLE void refreshBudgets();
    Q_INVOKABLE void toggleBudgetRule(const QString &ruleId);
    // Removes every rule with the id, the global rule included.
    Q_INVOKABLE void deleteBudgetRule(const QString &ruleId);
    Q_INVOKABLE void requestAgentSessionReset(const QString &agentId);
    // One sheet at a time: a new one replaces the one before.
    Q_INVOKABLE AddBudgetRuleSheetModel *makeAddBudgetRuleSheet();
    Q_INVOKABLE EditBudgetRuleSheetModel *makeEditBudgetRuleSheet(const QString &ruleId);

Q_SIGNALS:
    void isLoadingBudgetsChanged();

private:
    void rulesChanged();
    void replaceSheet(QObject *sheet);

    BudgetService *m_service;
    BudgetPageOperations m_operations;
    BudgetPageModel *m_contents;
    QPointer<QObject> m_sheet;
    bool m_isLoadingBudgets = false;
};
