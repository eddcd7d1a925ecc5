/*
 * Builds the budgets page and keeps it in step with the dashboard. Requests go from the page to
 * the dashboard through the operations; snapshots and rules come back through the dashboard's
 * change signals.
 */
#include "App/Composition/BudgetComposition.h"

#include "Features/Budget/ViewModels/BudgetPageModel.h"
#include "Features/Budget/ViewModels/BudgetPageViewModel.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/State/SessionNavigationState.h"

BudgetPageViewModel *makeBudgetPage(DashboardViewModel *dashboard, QObject *owner)
{
    BudgetPageOperations operations;
    operations.refresh = [dashboard] { return dashboard->loadBudgets(); };
    operations.publishRules = [dashboard] { dashboard->syncBudgetRules(); };
    operations.loadAgents = [dashboard] {
        dashboard->loadAvailableAgents();
        return dashboard->sessionState()->availableAgents();
    };
    auto *page = new BudgetPageViewModel(dashboard->budgetService(), std::move(operations), owner);
    const auto showSnapshots = [dashboard, page] {
        page->contents()->setSnapshots(dashboard->budgetSnapshots());
        // The loading flag travels with the snapshots, so the page learns of it only when
        // budgetSnapshotsChanged is emitted.
        page->setLoadingBudgets(dashboard->isLoadingBudgets());
    };
    const auto showRules = [dashboard, page] { page->contents()->setRules(dashboard->budgetRules()); };
    // The signals report later changes only, so the page is filled once by hand with what the
    // dashboard already holds.
    showSnapshots();
    showRules();
    QObject::connect(dashboard, &DashboardViewModel::budgetSnapshotsChanged, page, showSnapshots);
    QObject::connect(dashboard, &DashboardViewModel::budgetRulesChanged, page, showRules);
    return page;
}
